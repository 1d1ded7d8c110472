/*
 * Handles the editor's preset bar, logo and band strip events: it shows the preset name on the
 * button, saves presets, builds and answers the about menu, and stores the selected band. Saving
 * runs in three steps: savePresetClicked opens an asynchronous chooser, saveChooserResult runs
 * when the dialog closes, and savePresetOrWarn shows a warning box if the save fails. The chooser
 * lives in presetChooser until the next save replaces it or the editor is deleted.
 */
#include "AboutMenuSettings.h"
#include "PluginEditor.h"

namespace
{
// Non-ASCII text must be read as UTF-8 explicitly.
const juce::String saveDialogTitle = juce::String::fromUTF8 ("Preset ausw\xc3\xa4hlen");
const juce::String presetPattern{ "*.preset" };
const juce::String saveFailedTitle{ "Fehler" };
const juce::String saveFailedMessage{ "Preset konnte nicht gespeichert werden." };

// Save mode with overwrite confirmation; the dialog can only pick files, not folders.
constexpr int saveDialogFlags = juce::FileBrowserComponent::saveMode |
                                juce::FileBrowserComponent::canSelectFiles |
                                juce::FileBrowserComponent::warnAboutOverwriting;
} // namespace

void PluginEditor::presetChanged()
{
    presetButton.setButtonText (pluginProcessor.presetManager.getPresetName());
}

void PluginEditor::savePresetClicked()
{
    // The dialog starts in the User folder under the presets root and shows only files matching
    // the preset pattern.
    auto chooser = std::make_unique<juce::FileChooser> (
        saveDialogTitle, Preset::getPresetsRoot().getChildFile ("User"), presetPattern);
    presetChooser = std::move (chooser);
    // The chooser is a member, so it (and with it this callback) goes before the editor does.
    presetChooser->launchAsync (saveDialogFlags,
                                [this] (const juce::FileChooser& finished) { saveChooserResult (finished); });
}

void PluginEditor::saveChooserResult (const juce::FileChooser& chooser)
{
    const auto file = chooser.getResult();
    // An empty File means the dialog was cancelled, so nothing is saved and no warning is shown.
    if (file == juce::File())
        return;

    savePresetOrWarn (file);
}

bool PluginEditor::savePresetOrWarn (const juce::File& file)
{
    if (pluginProcessor.presetManager.savePreset (file))
        return true;

    // The box is asynchronous, so false is returned before the user closes it.
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, saveFailedTitle,
                                            saveFailedMessage);
    return false;
}

juce::PopupMenu PluginEditor::createAboutMenu()
{
    using namespace AboutMenuSettings;

    juce::PopupMenu menu;
    menu.addSectionHeader (productName);
    menu.addSeparator();
    menu.addItem (webItemId, webItemText, true);
    // The version and text lines are disabled, so the web item is the only one the menu can
    // return.
    menu.addItem (versionItemId, versionPrefix + versionNumber, false);
    menu.addItem (firstLineItemId, firstLine, false);
    menu.addItem (secondLineItemId, secondLine, false);
    return menu;
}

void PluginEditor::showAboutMenu()
{
    // The host may close the window while the menu is open.
    createAboutMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&logoButton),
                                     [editor = juce::Component::SafePointer<PluginEditor> (this)] (int result)
                                     {
                                         // The SafePointer becomes null if the editor was deleted
                                         // while the menu was open.
                                         if (editor != nullptr)
                                             editor->aboutMenuResult (result);
                                     });
}

void PluginEditor::aboutMenuResult (int result)
{
    if (result == AboutMenuSettings::webItemId)
        juce::URL (AboutMenuSettings::webAddress).launchInDefaultBrowser();
}

void PluginEditor::bandSelected (int band)
{
    // A restored state holds the band as text: the same number is no change and notifies nobody.
    const auto stored = pluginProcessor.getStateProperty (ParameterIds::selectedBand);
    // A void property is always set. Example: a stored text "3" reads as 3.0 and equals band 3, so
    // nothing is set and no listener hears about it. The band strip is updated in either case.
    if (stored.isVoid() || (double) stored != (double) band)
        pluginProcessor.setStateProperty (ParameterIds::selectedBand, band);
    bandControlView.setBand (band);
}
