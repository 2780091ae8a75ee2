#pragma once
// The %place% token: the town nearest a photograph's GPS position and its
// country, from the table built in (no network). The first lookup builds an
// index of the table, once; later lookups take microseconds. Any thread.

#include <string>

#include "imaging/picture_facts.h"
#include "show/place_table.h"

namespace orvel {

struct NearPlace {
    const PlaceRow* row = nullptr; // none only for a position that is no number
    double km = 0;                 // great-circle distance to it
};

// The listed town nearest `at`.
NearPlace NearestPlace(GeoPoint at);
// The same, found by measuring every town: the index's reference.
NearPlace NearestPlaceByScan(GeoPoint at);

// "Lisbon, Portugal" at a listed town; "near Sintra, Portugal" some way off
// the nearest; empty far from any (at sea, in the wilds).
std::string PlaceName(GeoPoint at);

} // namespace orvel
