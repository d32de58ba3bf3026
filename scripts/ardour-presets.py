#!/usr/bin/env python3
"""Installs the factory kits as Ardour presets of the plug-in.

Ardour 7 keeps a VST plug-in's user presets in one XML file, presets/vst-<plug-in ID> in its
configuration folder: <VSTPresets> with a <Preset uri label version numParams> per preset, each
holding a <Parameter index value> per parameter. The factory kits (read from the .fxp files that
`drubel-render --export-factory` writes) are added to that file, or replace the factory entries an
earlier install put there; the user's own presets stay as they are.

Usage: ardour-presets.py FXP_DIR PRESETS_DIR"""
import glob
import hashlib
import os
import struct
import sys
import tempfile
import xml.etree.ElementTree as ET

FACTORY = "Drubel factory kit "  # hashed into the uri of each factory entry


def read_fxp(path):
    data = open(path, "rb").read()
    magic, _, kind, _, plugin, version, count = struct.unpack(">4si4si4sii", data[:28])
    if magic != b"CcnK" or kind != b"FxCk":
        raise ValueError(path + ": not a VST 2 program in parameter form")
    name = data[28:56].split(b"\0")[0].decode("latin-1")
    values = struct.unpack(">%df" % count, data[56:56 + 4 * count])
    return int.from_bytes(plugin, "big"), version, name, values


def factory_uri(plugin, number):
    digest = hashlib.sha1((FACTORY + str(number)).encode()).hexdigest()
    return "VST:%d:x%s" % (plugin, digest)


def main():
    fxp_dir, presets_dir = sys.argv[1], sys.argv[2]
    kits = [read_fxp(p) for p in sorted(glob.glob(os.path.join(fxp_dir, "*.fxp")))]
    if not kits:
        sys.exit("ardour-presets: no .fxp files in " + fxp_dir)
    plugin = kits[0][0]
    path = os.path.join(presets_dir, "vst-%d" % plugin)
    factory = {factory_uri(plugin, n + 1) for n in range(len(kits))}
    root = ET.Element("VSTPresets")
    if os.path.exists(path):
        old = ET.parse(path).getroot()
        if old.tag != "VSTPresets":
            sys.exit("ardour-presets: %s is not a preset file of Ardour" % path)
        root = old
        for entry in list(root):
            if entry.get("uri") in factory:
                root.remove(entry)
    for number, (_, version, name, values) in enumerate(kits, 1):
        preset = ET.SubElement(root, "Preset", uri=factory_uri(plugin, number),
                               version=str(version), label=name, numParams=str(len(values)))
        for index, value in enumerate(values):
            ET.SubElement(preset, "Parameter", index=str(index), value=repr(value))
    ET.indent(root, "  ")
    os.makedirs(presets_dir, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=presets_dir, prefix=".vst-")
    with os.fdopen(handle, "wb") as out:
        ET.ElementTree(root).write(out, encoding="UTF-8", xml_declaration=True)
        out.write(b"\n")
    os.chmod(temporary, 0o644)
    os.replace(temporary, path)
    print("ardour presets: %d factory kits in %s" % (len(kits), path))


if __name__ == "__main__":
    main()
