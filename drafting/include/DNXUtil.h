// DNXUtil.h - the drafting utilities: static helpers that draw, tag, find
// and measure drawing entities for the tables, legends and sections of the
// suite.
//
// DNXUtil is a class of static members only and is never instantiated. Its
// members are grouped by subject below; each group's contracts are stated
// beside its declarations.
#ifndef DRAFTING_DNXUTIL_H
#define DRAFTING_DNXUTIL_H

#include "ZWDNXUtilW_export.h"

class ZWDNXUTILW_EXPORT DNXUtil {
public:
    DNXUtil() = delete;

    // ==== Entities: source tags, creation, draw order, texts, views, system
    // ==== variables, drawing helpers, jigs and text helpers

    // ==== Plane geometry, alignment curves, vertex lists and stations,
    // ==== profiles, bulges and areas

    // ==== Cross sections, section files and quantity tables
};

#endif // DRAFTING_DNXUTIL_H
