// BandRule.h - the elevation bands of a site: an interval, a base and a
// count derived from the lowest and highest survey point, their bounds and
// their default colours.
#ifndef PLUGINS_TERRAIN_BANDS_BANDRULE_H
#define PLUGINS_TERRAIN_BANDS_BANDRULE_H

#include <vector>

struct BandPlan {
    double interval = 0.0; // metres, > 0
    double base = 0.0;     // the lowest bound: a multiple of 5 at or below the lowest point
    int count = 0;         // bands, >= 1
};

// The automatic bands of an elevation range: interval 2.5 x the 50-metre
// steps the range needs (at least one, so a site at one elevation still
// gets a band), base the lowest elevation rounded down to a multiple of 5,
// count the fewest bands whose top reaches the highest elevation.
BandPlan automaticBands(double lowest, double highest);

// The count for another interval over the same base: searched from start,
// first down while the top lies above the highest elevation, then up while
// it lies below; at least 1. The interval must be above 0.
int bandCountFrom(double base, double interval, double highest, int start);

// The count + 1 bounds base + k x interval (the last one interval above
// the one before it).
std::vector<double> bandBounds(const BandPlan& plan);

// The default colour of each band: 26 + 10 x floor(20 k / (count - 1)),
// spreading 26 ... 226 over the bands; 26 for a single band.
std::vector<int> defaultBandColours(int count);

#endif // PLUGINS_TERRAIN_BANDS_BANDRULE_H
