#!/usr/bin/env python3
"""Checks the macOS bundle's property list as the build fills it, and its icon.

Usage: check_bundle.py INFO_PLIST ICNS VERSION
Fails (exit 1) with one line per fault.
"""
import plistlib
import re
import struct
import sys

plist_path, icns_path, version = sys.argv[1:4]
faults = []

with open(plist_path, "rb") as f:
    raw = f.read()
left = re.findall(rb"\$\{[A-Z_]+\}|@[A-Z_]+@", raw)
if left:
    faults.append(f"placeholders not filled: {sorted(set(x.decode() for x in left))}")
try:
    info = plistlib.loads(raw, fmt=plistlib.FMT_XML)
except Exception as e:  # a malformed file is the fault itself
    print(f"{plist_path}: not a property list: {e}")
    sys.exit(1)

expected = {
    "CFBundleExecutable": "vantrel_pantrix",
    "CFBundleIdentifier": "com.vantrel.pantrix",
    "CFBundleName": "Vantrel Pantrix",
    "CFBundleDisplayName": "Vantrel Pantrix",
    "CFBundlePackageType": "APPL",
    "CFBundleShortVersionString": version,
    "CFBundleIconFile": "vantrel_pantrix.icns",
    "LSMinimumSystemVersion": "12.0",
    "NSPrincipalClass": "NSApplication",
    "NSHighResolutionCapable": True,
}
for key, value in expected.items():
    if info.get(key) != value:
        faults.append(f"{key} is {info.get(key)!r}, not {value!r}")
if not str(info.get("CFBundleVersion", "")).strip():
    faults.append("CFBundleVersion is empty")

# The icon: an icns container whose entries are PNG images, the largest at
# least 256 pixels, and whose lengths add up.
with open(icns_path, "rb") as f:
    icns = f.read()
if icns[:4] != b"icns" or struct.unpack(">I", icns[4:8])[0] != len(icns):
    faults.append(f"{icns_path}: not an icns file of its stated length")
else:
    at, sizes = 8, []
    while at < len(icns):
        kind, length = icns[at:at + 4], struct.unpack(">I", icns[at + 4:at + 8])[0]
        data = icns[at + 8:at + length]
        if length < 8 or not data.startswith(b"\x89PNG\r\n\x1a\n"):
            faults.append(f"{icns_path}: entry {kind!r} holds no PNG")
            break
        sizes.append(struct.unpack(">I", data[16:20])[0])
        at += length
    if not sizes or max(sizes) < 256:
        faults.append(f"{icns_path}: largest image {max(sizes, default=0)} pixels, wanted 256 or more")

for fault in faults:
    print(fault)
print(f"{'FAILED' if faults else 'ok'}: {plist_path}, {icns_path}")
sys.exit(1 if faults else 0)
