#include "show/place_names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace orvel {
namespace {

// Positions from maps, the names as GeoNames writes them.
TEST(PlaceNames, NamesTheNearestTownOnlyWhereItTellsWhereThePhotoWas) {
    const struct {
        GeoPoint at;
        const char* expected;
    } cases[] = {
        {{38.7223, -9.1393}, "Lisbon, Portugal"}, // Praça do Comércio
        {{-33.8688, 151.2093}, "Sydney, Australia"},
        {{64.1466, -21.9426}, "Reykjavik, Iceland"}, // a far north, west of Greenwich
        {{38.6566, -7.9}, "near Evora, Portugal"},   // 10 km north of the town
        {{38.80097, -9.37826}, "Sintra, Portugal"},  // a town, not its bigger neighbour
        {{0, -30}, ""},                              // mid-Atlantic
        {{-75, 0}, ""},                              // Antarctica
        {{NAN, 10}, ""},
        {{91, 0}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceName(c.at), c.expected) << c.at.lat << ", " << c.at.lon;
}

// The index finds what measuring every town finds, all over the globe,
// across the date line and at the poles.
TEST(PlaceNames, TheIndexAgreesWithAScanOfEveryTown) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
    for (int i = 0; i < 2000; ++i) {
        const GeoPoint at = i == 0   ? GeoPoint{90, 0}
                            : i == 1 ? GeoPoint{-16.5, 179.99}
                                     : GeoPoint{lat(random), lon(random)};
        const NearPlace indexed = NearestPlace(at), scanned = NearestPlaceByScan(at);
        ASSERT_TRUE(indexed.row);
        ASSERT_DOUBLE_EQ(indexed.km, scanned.km) << at.lat << ", " << at.lon;
    }
}

} // namespace
} // namespace orvel
