#pragma once
// The towns %place% names: the GeoNames places of 15,000 people or more
// (geonames.org, CC-BY-4.0), turned into this table when the saver is built.

#include <cstddef>
#include <cstdint>

namespace orvel {

struct PlaceRow {
    float lat, lon;        // degrees, north and east positive
    std::uint32_t name;    // where the name starts in kPlaceNames
    std::uint16_t country; // index into kPlaceCountries
};

extern const char kPlaceNames[]; // NUL-separated UTF-8 names
extern const char* const kPlaceCountries[];
extern const PlaceRow kPlaceRows[];
extern const std::size_t kPlaceCount;

} // namespace orvel
