// The plug-in's view as a host that keeps the keyboard focus for itself drives it: loaded from the
// module's own factory with the VST3 SDK's interfaces, attached to a window of this process, clicked with
// synthesised pointer input, and handed keys through IPlugView::onKeyDown/onKeyUp only (no key ever
// reaches the X server). Runs on an X display of its own (CTest runs it under Xvfb).

#include "LoadedComponent.h"
#include "PluginLoader.h"
#include "WindowUser.h"
#include "X11Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

using namespace Steinberg;

namespace
{
// The SDK's virtual key codes (keycodes.h, which JUCE does not ship).
constexpr int16 keyReturn = 4, keyEscape = 6, keyF5 = 44;
constexpr int16 noModifiers = 0;

const juce::Colour windowBackground{ 0xff0d1117 };
/** The MASTER knob's value box, from the window's bottom right corner. */
constexpr int masterBoxFromRight = 40, masterBoxFromBottom = 40;

/** The host's side of the view: its frame, and the run loop on which the view's X events and timers
    are served, here by this process's own message loop. */
class ViewFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    ~ViewFrame()
    {
        for (const auto& handler : eventHandlers)
            juce::LinuxEventLoop::unregisterFdCallback (handler.first);
    }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        return view != nullptr && newSize != nullptr ? view->onSize (newSize) : kInvalidArgument;
    }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        eventHandlers[fd] = handler;
        juce::LinuxEventLoop::registerFdCallback (fd, [this] (int ready)
        {
            if (auto found = eventHandlers.find (ready); found != eventHandlers.end())
                found->second->onFDIsSet (ready);
        });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        for (auto it = eventHandlers.begin(); it != eventHandlers.end();)
        {
            if (it->second == handler)
            {
                juce::LinuxEventLoop::unregisterFdCallback (it->first);
                it = eventHandlers.erase (it);
            }
            else
            {
                ++it;
            }
        }
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back (std::make_unique<TimerCaller> (handler, (int) milliseconds));
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (auto& t) { return t->handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultTrue;
        }
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultTrue;
        }
        *obj = nullptr;
        return kNoInterface;
    }

    // Lives on the test's stack for as long as the view does.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    struct TimerCaller : private juce::Timer
    {
        TimerCaller (Linux::ITimerHandler* h, int interval) : handler (h) { startTimer (interval); }
        ~TimerCaller() override { stopTimer(); }
        void timerCallback() override { handler->onTimer(); }
        Linux::ITimerHandler* handler;
    };

    std::map<int, Linux::IEventHandler*> eventHandlers;
    std::vector<std::unique_ptr<TimerCaller>> timers;
};

template <typename Interface>
struct Released
{
    void operator() (Interface* object) const { object->release(); }
};
template <typename Interface>
using Owned = std::unique_ptr<Interface, Released<Interface>>;

class PlugViewKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (X11Session::hasDisplay()) << "needs an X display (CTest runs this under xvfb-run)";
        ASSERT_TRUE (plugin.getError().isEmpty()) << plugin.getError();

        view.reset (plugin.editController().createView (Vst::ViewType::kEditor));
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->setFrame (&frame), kResultOk);

        ViewRect size;
        ASSERT_EQ (view->getSize (&size), kResultOk);
        hostWindow.setBounds (0, 0, size.getWidth(), size.getHeight());
        hostWindow.addToDesktop (0);
        hostWindow.setVisible (true);
        ASSERT_EQ (view->attached (hostWindow.getWindowHandle(), kPlatformTypeX11EmbedWindowID), kResultTrue);
        attached = true;
        ASSERT_TRUE (PluginLoader::pumpMessagesUntil (
            [this]
            {
                const auto picture = X11Session::capture (hostWindow);
                return picture.isValid() && picture.getPixelAt (5, 300) == windowBackground;
            }));
    }

    void TearDown() override
    {
        if (attached)
            view->removed();
        if (view != nullptr)
            view->setFrame (nullptr);
        view.reset();
        // What the view posted as it went is served while the module's code is still loaded.
        PluginLoader::pumpMessages (20);
    }

    static juce::String toString (const Vst::TChar* text)
    {
        return juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) text));
    }

    /** The MASTER value as the host's controller shows it, in dB. */
    double masterDb()
    {
        auto& controller = plugin.editController();
        const auto id = plugin.findParameter ("Master Volume");
        Vst::String128 shown{};
        const auto paramId = (Vst::ParamID) id;
        if (id < 0 || controller.getParamStringByValue (paramId, controller.getParamNormalized (paramId), shown) != kResultOk)
            return std::nan ("");
        return toString (shown).getDoubleValue();
    }

    void clickMasterBox()
    {
        WindowUser::click ({ hostWindow.getWidth() - masterBoxFromRight, hostWindow.getHeight() - masterBoxFromBottom });
    }

    /** Hands a key to the view as a host does, down then up; what the view answered to the key down. */
    tresult handOver (char16 character, int16 keyCode = 0)
    {
        const auto down = view->onKeyDown (character, keyCode, noModifiers);
        view->onKeyUp (character, keyCode, noModifiers);
        PluginLoader::pumpMessages (20);
        return down;
    }

    LoadedComponent plugin;
    ViewFrame frame;
    juce::Component hostWindow;
    Owned<IPlugView> view;
    bool attached = false;
};
} // namespace

TEST_F (PlugViewKeysTest, KeysHandedToTheViewTypeIntoTheFocusedValueBoxReturnCommitsEscapeLeaves)
{
    clickMasterBox();
    for (const auto character : { u'-', u'6' })
        EXPECT_EQ (handOver (character), kResultTrue) << (int) character;
    EXPECT_EQ (handOver (0, keyReturn), kResultTrue);
    EXPECT_TRUE (PluginLoader::pumpMessagesUntil ([this] { return std::abs (masterDb() + 6.0) < 0.05; })) << masterDb();

    clickMasterBox();
    EXPECT_EQ (handOver (u'9'), kResultTrue);
    EXPECT_EQ (handOver (0, keyEscape), kResultTrue);
    PluginLoader::pumpMessages (100);
    EXPECT_NEAR (masterDb(), -6.0, 0.05);
}

TEST_F (PlugViewKeysTest, KeysNothingInTheViewTakesGoBackToTheHost)
{
    // Nothing focused yet.
    EXPECT_EQ (handOver (u'5'), kResultFalse);

    // A text field focused, but a key it has no use for.
    clickMasterBox();
    EXPECT_EQ (handOver (0, keyF5), kResultFalse);
    EXPECT_EQ (handOver (0, keyEscape), kResultTrue);

    // The field closed.
    EXPECT_EQ (handOver (u'5'), kResultFalse);
    EXPECT_EQ (view->onKeyUp (u'5', 0, noModifiers), kResultFalse);
}
