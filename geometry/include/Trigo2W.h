// Trigo2W.h - everything the plane geometry library exports.
//
// Callers that use several parts of the library include this one header;
// each part can also be included on its own.
#ifndef GEOMETRY_TRIGO2W_H
#define GEOMETRY_TRIGO2W_H

#include "TrigoAngle.h"
#include "TrigoArc.h"
#include "TrigoLine.h"
#include "TrigoMessage.h"
#include "TrigoNewton.h"
#include "TrigoNumber.h"
#include "TrigoOrient.h"
#include "TrigoText.h"
#include "TrigoTransition.h"

#endif // GEOMETRY_TRIGO2W_H
