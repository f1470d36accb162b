// CmColor.cpp - an entity's colour: an index, by layer or by block, or a
// true colour.
#include "host_drawing/DbImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <new>

Zcad::ErrorStatus ZcCmColor::setColorIndex(std::uint16_t index)
{
    if (index > 256)
        return Zcad::eInvalidInput;
    mIndex = index;
    mTrue = false;
    return Zcad::eOk;
}

ZcCmColor::ColorMethod ZcCmColor::colorMethod() const
{
    if (mTrue)
        return kByColor;
    return mIndex == 256 ? kByLayer : mIndex == 0 ? kByBlock : kByACI;
}

Zcad::ErrorStatus ZcCmColor::setRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    mRgb = (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
    mTrue = true;
    return Zcad::eOk;
}
