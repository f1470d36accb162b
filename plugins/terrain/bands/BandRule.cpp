// BandRule.cpp - the elevation bands of a site.
//
// The base is rounded down, never toward zero: a lowest point at -10.5 gets
// the base -15, so that the ground below -10 lies in the first band and not
// under a band it is not in.
#include "BandRule.h"

#include <cassert>
#include <cmath>

BandPlan automaticBands(double lowest, double highest)
{
    BandPlan plan;
    const double steps = std::ceil((highest - lowest) / 50.0);
    plan.interval = 2.5 * (steps < 1.0 ? 1.0 : steps);
    plan.base = 5.0 * std::floor(std::floor(lowest) / 5.0);
    plan.count = bandCountFrom(plan.base, plan.interval, highest, 20);
    return plan;
}

int bandCountFrom(double base, double interval, double highest, int start)
{
    assert(interval > 0.0 && "a band interval must be above 0");
    int n = start < 1 ? 1 : start;
    while (n > 1 && base + n * interval > highest)
        --n;
    while (base + n * interval < highest)
        ++n;
    return n;
}

std::vector<double> bandBounds(const BandPlan& plan)
{
    std::vector<double> bounds;
    for (int k = 0; k < plan.count; ++k)
        bounds.push_back(plan.base + k * plan.interval);
    bounds.push_back(bounds.back() + plan.interval);
    return bounds;
}

std::vector<int> defaultBandColours(int count)
{
    std::vector<int> colours;
    for (int k = 0; k < count; ++k)
        colours.push_back(count < 2 ? 26 : 26 + 10 * (20 * k / (count - 1)));
    return colours;
}
