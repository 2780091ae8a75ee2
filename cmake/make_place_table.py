#!/usr/bin/env python3
"""Writes the C++ table of towns that %place% names, from the GeoNames data
(CC-BY-4.0) that a system library carries as a compiled resource. Only the
data is taken: the resource is extracted with `gresource` and its records
read here.

usage: make_place_table.py GRESOURCE LIBRARY RESOURCE OUTPUT.cpp

The resource is an array of records, each seven NUL-terminated strings
(id, name, admin1 code, admin1 name, country code, country name, time zone),
a uint32 population at 4-byte alignment and two little-endian doubles
(latitude, longitude) at 8-byte alignment, then the record's own end
offsets. The array ends with one 4-byte end offset per record, the last one
telling where that list starts.
"""
import struct
import subprocess
import sys


def align(at, to):
    return (at + to - 1) // to * to


def records(data):
    table = struct.unpack_from("<I", data, len(data) - 4)[0]
    ends = struct.unpack_from(f"<{(len(data) - table) // 4}I", data, table)
    start = 0
    for end in ends:
        start = align(start, 8)
        at, strings = start, []
        for _ in range(7):
            nul = data.index(b"\0", at, end)
            strings.append(data[at:nul].decode("utf-8"))
            at = nul + 1
        at = start + align(at - start, 4)
        (population,) = struct.unpack_from("<I", data, at)
        at = start + align(at + 4 - start, 8)
        lat, lon = struct.unpack_from("<2d", data, at)
        if not (-90 <= lat <= 90 and -180 <= lon <= 180):
            sys.exit(f"record {strings[0]}: no position ({lat}, {lon})")
        yield strings[1], strings[5], lat, lon, population
        start = end


def literal(text):
    # Octal escapes are always three digits: no following digit is swallowed.
    out = []
    for byte in text.encode("utf-8"):
        c = chr(byte)
        out.append(c if 32 <= byte < 127 and c not in '"\\?' else f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def main():
    gresource, library, resource, output = sys.argv[1:5]
    data = subprocess.run([gresource, "extract", library, resource],
                          check=True, capture_output=True).stdout
    places = sorted(records(data), key=lambda p: (p[1], p[0], p[2], p[3]))
    if len(places) < 1000:
        sys.exit(f"only {len(places)} places in {resource}")
    countries = sorted({p[1] for p in places})
    country_index = {c: i for i, c in enumerate(countries)}
    # One pool of NUL-separated names; a row gives where its name starts.
    pool, name_at = [], {}
    size = 0
    for name in sorted({p[0] for p in places}):
        name_at[name] = size
        pool.append(name)
        size += len(name.encode("utf-8")) + 1
    with open(output, "w", encoding="ascii") as out:
        out.write("// Generated from GeoNames (geonames.org, CC-BY-4.0) by "
                  "cmake/make_place_table.py; do not edit.\n")
        out.write('#include "show/place_table.h"\n\nnamespace orvel {\n\n')
        out.write("const char kPlaceNames[] =\n")
        for i in range(0, len(pool), 16):
            out.write("    " + " ".join(literal(n + "\0") for n in pool[i:i + 16]) + "\n")
        out.write(";\n\nconst char* const kPlaceCountries[] = {\n")
        for c in countries:
            out.write(f"    {literal(c)},\n")
        out.write("};\n\nconst PlaceRow kPlaceRows[] = {\n")
        for name, country, lat, lon, _ in places:
            out.write(f"    {{{lat!r}f, {lon!r}f, {name_at[name]}u, {country_index[country]}u}},\n")
        out.write("};\n\nconst std::size_t kPlaceCount = "
                  f"sizeof kPlaceRows / sizeof kPlaceRows[0];\n\n}} // namespace orvel\n")


if __name__ == "__main__":
    main()
