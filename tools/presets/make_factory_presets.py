#!/usr/bin/env python3
"""Writes the factory preset files into resources/presets/Factory.

A one-off generator: the written files are committed and are the source of truth; the build only
zips them. Run it again from the repository root after changing the table below:

    python3 tools/presets/make_factory_presets.py
"""

import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2] / "resources" / "presets" / "Factory"

NUM_BANDS = 6
NUM_CROSSOVERS = 5

# Band parameter kinds and their defaults as short decimals.
BAND_DEFAULTS = {
    "algo": 1, "input": 0, "target": 0, "asymmetry": 1.4, "effect": 0, "curve": 0,
    "effect_active": 1, "clip": 1, "eq_active": 0, "eq_type": 0, "eq_freq": 1000,
    "eq_gain": 0, "eq_quality": 0.71, "mix": 100, "output": 0,
}
GLOBAL_DEFAULTS = {"bypass": 0, "master_volume": 0, "oversampling": 0, "spectrum_slope": 0}
CROSSOVER_PARKED_HZ = 22000

# The processor's state save writes the 32-bit values with every digit; these two are the only
# defaults whose text differs from the short form (both are snapped to their parameter's step).
FULL_DIGIT_DEFAULTS = {"1.4": "1.400000095367432", "0.71": "0.7100000381469727"}

FACTORY = [
    ("Bass", "808 Sustain", "crossovers 120; master -1.5; oversampling 1; b1: input 12, target -6; b2: algo 3, input 7, mix 50, output -1"),
    ("Bass", "Bass Growl", "crossovers 90, 700; master -2; oversampling 2; b1: input 3, target -3; b2: algo 3, input 18, asymmetry 1.8, output -3; b3: input 10, target -9, eq_active 1, eq_type 1, eq_freq 5500, output -3"),
    ("Bass", "Bass Warmth", "crossovers 160; oversampling 1; b1: input 3, target -4; b2: algo 3, input 9, asymmetry 1.5, eq_active 1, eq_type 1, eq_freq 5000, mix 55, output -2"),
    ("Creative", "Four-Band Exciter", "crossovers 150, 1000, 6000; oversampling 1; b1: input 3, target -6; b2: algo 3, input 5, asymmetry 1.3, mix 40; b3: algo 3, input 8, asymmetry 1.5, mix 35; b4: input 6, target -12, eq_active 1, eq_type 4, eq_freq 12000, eq_gain 2, mix 30"),
    ("Creative", "Fuzz Wall", "crossovers 400; master -5; oversampling 2; b1: input 20, target -12, output -2; b2: algo 3, input 30, asymmetry 2, eq_active 1, eq_type 1, eq_freq 6000, output -3"),
    ("Creative", "Lo-Fi Crunch", "crossovers 250, 4000; master -2; b1: input 12, target -9, eq_active 1, eq_type 2, eq_freq 80; b2: algo 3, input 18, asymmetry 1.5; b3: input 10, target -12, eq_active 1, eq_type 1, eq_freq 5000, eq_quality 0.9"),
    ("Creative", "Six-Band Sculptor", "crossovers 80, 250, 800, 2500, 8000; master -0.5; oversampling 1; b1: input 3, target -4; b2: algo 3, input 6, asymmetry 1.3, mix 60; b3: input 4, target -9; b4: algo 2, effect 30, curve 10; b5: algo 3, input 5, mix 50; b6: input 3, target -12, eq_active 1, eq_type 4, eq_freq 12000, eq_gain 1.5, mix 50"),
    ("Creative", "Total Inflation", "crossovers 200, 2000; master -3; oversampling 2; b1: algo 2, input 6, effect 80, curve 25; b2: algo 2, input 6, effect 100, curve 35; b3: algo 2, input 6, effect 90, curve 30"),
    ("Drums", "Kick Weight", "crossovers 70, 300; master -1; oversampling 1; b1: input 3, target -3, output 1; b2: algo 3, input 8, eq_active 1, eq_freq 120, eq_gain 2, eq_quality 1.2; b3: algo 2, effect 40, curve 10, eq_active 1, eq_freq 3500, eq_gain 2, eq_quality 1.5"),
    ("Drums", "Overhead Glue", "crossovers 400, 6000; oversampling 1; b1: input 6, target -9, mix 60; b2: algo 3, input 6, asymmetry 1.3, mix 60; b3: input 4, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -2"),
    ("Drums", "Parallel Smash", "crossovers 120, 3000; master -2; oversampling 2; b1: input 18, target -10, mix 35; b2: input 22, target -12, mix 45; b3: input 20, target -12, eq_active 1, eq_type 1, eq_freq 12000, mix 40"),
    ("Drums", "Punchy Drum Bus", "crossovers 100, 2500; master -1; oversampling 1; b1: input 5, target -4; b2: algo 2, input 3, effect 45, curve 8; b3: input 6, target -9, eq_active 1, eq_type 4, eq_freq 8000, eq_gain 1.5"),
    ("Drums", "Snare Crack", "crossovers 700; master -1; oversampling 2; b1: algo 3, input 10, asymmetry 1.5, mix 70; b2: input 12, target -9, eq_active 1, eq_freq 5000, eq_gain 3, eq_quality 1"),
    ("Instruments", "Guitar Crunch", "crossovers 120, 3000; master -3; oversampling 2; b1: input 5, target -6; b2: algo 3, input 20, asymmetry 1.7, output -2; b3: input 8, target -9, eq_active 1, eq_type 1, eq_freq 7000"),
    ("Instruments", "Synth Fire", "crossovers 200, 2000; master -3; oversampling 2; b1: input 6, target -6; b2: algo 3, input 16, asymmetry 1.8, output -2; b3: algo 2, input 6, effect 50, curve 20"),
    ("Instruments", "Tape Keys", "crossovers 3000; oversampling 1; b1: input 5, target -8; b2: input 3, target -12, eq_active 1, eq_type 4, eq_freq 8000, eq_gain -2.5"),
    ("Master", "Air Lift", "crossovers 5000; oversampling 1; b1: input 2, target -9; b2: algo 3, input 10, asymmetry 1.6, eq_active 1, eq_type 4, eq_freq 10000, eq_gain 3, mix 35, output -1"),
    ("Master", "Gentle Glue", "crossovers 180; oversampling 1; b1: input 3, target -9; b2: algo 2, input 1, effect 22, curve 5"),
    ("Master", "Loud & Dense", "crossovers 100, 800, 4000; master -1; oversampling 2; b1: input 5, target -6, output 0.5; b2: algo 2, input 2, effect 40, curve 10; b3: algo 2, input 2, effect 35, curve 15; b4: algo 2, input 1, effect 25, curve 20, eq_active 1, eq_type 4, eq_freq 10000, eq_gain 1.5"),
    ("Master", "Vintage Console", "crossovers 250, 5000; oversampling 1; b1: input 4, target -6; b2: algo 3, input 5, asymmetry 1.3; b3: input 3, target -9, eq_active 1, eq_type 1, eq_freq 14000"),
    ("Master", "Warm Master", "crossovers 120, 3500; oversampling 1; b1: input 4, target -8; b2: algo 3, input 3, asymmetry 1.2, mix 50; b3: input 2, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -1.5"),
    ("Vocals", "Radio Voice", "crossovers 300, 3400; oversampling 1; b1: input 2, target -9, output -20; b2: algo 3, input 12, asymmetry 1.3, eq_active 1, eq_freq 1500, eq_gain 3, eq_quality 1.2, output 2; b3: input 6, target -12, output -18"),
    ("Vocals", "Vocal Grit", "crossovers 300, 3500; master -1; oversampling 2; b1: input 3, target -9, mix 70; b2: algo 3, input 14, asymmetry 1.6, mix 50; b3: input 6, target -12, eq_active 1, eq_type 4, eq_freq 10000, eq_gain -3, mix 30"),
    ("Vocals", "Vocal Presence", "crossovers 250, 4500; oversampling 1; b1: input 2, target -9; b2: algo 2, effect 30, curve 10; b3: input 4, target -12, eq_active 1, eq_type 4, eq_freq 9000, eq_gain -2, mix 40"),
]


def band_id(kind, band):
    # The EQ type has no underscore before its number; saved states depend on that.
    return f"band_{kind}{band}" if kind == "eq_type" else f"band_{kind}_{band}"


def short_decimal(value):
    value = float(value)
    return f"{value:.1f}" if value.is_integer() else repr(value)


def default_values():
    values = {}
    for band in range(1, NUM_BANDS + 1):
        for kind, value in BAND_DEFAULTS.items():
            values[band_id(kind, band)] = value
    for number in range(1, NUM_CROSSOVERS + 1):
        values[f"crossover_freq_{number}"] = CROSSOVER_PARKED_HZ
    values.update(GLOBAL_DEFAULTS)
    return values


def apply_settings(values, settings):
    for clause in settings.split(";"):
        head, rest = clause.strip().split(" ", 1)
        if head == "crossovers":
            for number, hz in enumerate(rest.split(","), start=1):
                values[f"crossover_freq_{number}"] = float(hz)
        elif head == "master":
            values["master_volume"] = float(rest)
        elif head == "oversampling":
            values["oversampling"] = float(rest)
        elif head.startswith("b") and head.endswith(":"):
            band = int(head[1:-1])
            for item in rest.split(","):
                kind, value = item.split()
                if kind not in BAND_DEFAULTS:
                    raise ValueError(f"unknown kind {kind}")
                values[band_id(kind, band)] = float(value)
        else:
            raise ValueError(f"unknown clause {clause}")
    return values


def xml_attribute(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;").replace(">", "&gt;")


def state_blob(name, values, with_editor_size, full_digits):
    root = f'<Parameters preset_id="{xml_attribute(name)}"'
    if with_editor_size:
        root += ' editorWidth="1000" editorHeight="600"'
    children = []
    for param_id in sorted(values):
        text = short_decimal(values[param_id])
        if full_digits:
            text = FULL_DIGIT_DEFAULTS.get(text, text)
        children.append(f'<PARAM id="{param_id}" value="{text}"/>')
    xml = '<?xml version="1.0" encoding="UTF-8"?> ' + root + ">" + "".join(children) + "</Parameters>"
    data = xml.encode("utf-8")
    return struct.pack("<II", 0x21324356, len(data)) + data + b"\0"


def write(path, blob):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(blob)


def main():
    write(ROOT / "Default.preset", state_blob("Default", default_values(), True, True))
    for folder, name, settings in FACTORY:
        values = apply_settings(default_values(), settings)
        write(ROOT / folder / f"{name}.preset", state_blob(name, values, False, False))


if __name__ == "__main__":
    main()
