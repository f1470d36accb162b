// TrigoAngle.h - azimuths, directions, packed degrees-minutes-seconds,
// distances, space angles and the reduction of a total-station observation.
//
// Plane frame of the whole suite: x grows to the east, y to the north, z
// upwards. An azimuth is in radians clockwise from north (+y) in [0, 2 pi);
// the unit vector of azimuth a is (sin a, cos a). A mathematical direction
// is in radians counter-clockwise from east (+x). Packed DMS is one double
// D.MMSSsss: degrees, two digits of minutes, two of whole seconds, then
// fractions of a second (37 deg 30' 45.12" is 37.304512); the sign belongs to
// the whole value.
#ifndef GEOMETRY_TRIGOANGLE_H
#define GEOMETRY_TRIGOANGLE_H

#include "Trigo2W_export.h"

// Azimuth from point 1 to point 2. The axis directions come out exactly as
// 0, pi/2, pi and 3 pi/2; two equal points (or coordinates that are not
// numbers) give 0.
TRIGO2W_EXPORT double getAZM(double x1, double y1, double x2, double y2);

// Mathematical direction of an azimuth, pi/2 - azimuth brought into
// [0, 2 pi] for azimuths in [0, 2 pi).
TRIGO2W_EXPORT double AZMToMD(double azimuth);

// Decimal degrees of a packed DMS value. The value is read from its decimal
// text, so 37.30 (stored as 37.2999...) still has 30 whole minutes. A value
// that is not finite comes back unchanged.
TRIGO2W_EXPORT double DMSToDEG(double dms);

// Packed DMS of decimal degrees, seconds rounded to hundredths with the
// carries into minutes and degrees (10.999999 gives 11.0).
TRIGO2W_EXPORT double DEGToDMS(double degrees);

// Packed DMS of decimal degrees, rounded to whole seconds (10.516527777...,
// that is 10 deg 30' 59.5", gives 10.31); a result of 360 degrees or more
// is reduced by 360 once.
TRIGO2W_EXPORT double DEGToDMS4(double degrees);

// Angle in radians, in [0, pi], at V between V->A and V->B; 0 when A or B
// equals V.
TRIGO2W_EXPORT double Angle3D(double ax, double ay, double az, double vx, double vy, double vz,
                              double bx, double by, double bz);

// Zenith angle in radians from point 1 to point 2: 0 straight up, pi/2
// level, pi straight down. Two equal points give pi/2.
TRIGO2W_EXPORT double getZenith(double x1, double y1, double z1, double x2, double y2, double z2);

// Plane distance of two points.
TRIGO2W_EXPORT double Dist2(double x1, double y1, double x2, double y2);

// Space distance of two points.
TRIGO2W_EXPORT double Dist3(double x1, double y1, double z1, double x2, double y2, double z2);

// Observation from a station (x1, y1, z1) with the instrument height to a
// target (x2, y2, z2) with the target height: slope distance rounded to
// digits decimals, horizontal angle (azimuth) and zenith angle in decimal
// degrees rounded to digits + 1 decimals. A target that coincides with the
// instrument gives distance 0 and zenith 90.
TRIGO2W_EXPORT void CalcSHV(double x1, double y1, double z1, double x2, double y2, double z2,
                            double instrumentHeight, double targetHeight, double& slopeDistance,
                            double& horizontalAngle, double& zenithAngle, int digits);

#endif // GEOMETRY_TRIGOANGLE_H
