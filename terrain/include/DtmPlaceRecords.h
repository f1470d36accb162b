// DtmPlaceRecords.h - the terrain records that name the model's points by
// their places in its point list (TRIANGLES, EDGES, PTBRKLINE), as plain
// values.
//
// The model reads and writes them through CDtm (appendDtmData, readDtmData,
// appendPtBrklineToDict, readPtBrklineFromDict); whoever must set them
// against another point list than the model's (the terrain plug-in's save,
// which follows each place to its point's place in the survey list stored
// beside them) reads and writes them here. Both go through the one layout
// of DtmRecords.cpp, so that the records a save rewrites are the records
// the model reads back.
#ifndef TERRAIN_DTMPLACERECORDS_H
#define TERRAIN_DTMPLACERECORDS_H

#include <string>
#include <vector>

#include "ZWQVDtm_export.h"
#include "ZcDbDatabase.h"

namespace dtmrecords {

// Places count from 0 here, whatever the record counts from.
struct Triangle {
    int id;        // the triangle's number from 1, its negative when it is deleted
    int corner[3]; // places of its corners
};
struct Edge {
    int end[2];   // places of its ends, the lower first
    int boundary; // 1 when one triangle only uses the edge
    int use;      // the number of undeleted triangles that use it
};
struct PointPair {
    int at[2];              // places of its two points
    std::wstring handle[2]; // their handle texts; empty when the record names them by place only
};

enum class Read {
    Absent, // no such record (or no dictionary)
    Whole,  // read, every item of it
    Broken, // it does not hold what its count and groups promise: nothing of it is read, and the
            // command line says so, naming the record
};

// The record of db's DTM_DICTIONARY into out (emptied first). Throws
// std::bad_alloc when memory runs out reading the record or for out to take
// its items.
ZWQVDTM_EXPORT Read readTriangles(ZcDbDatabase* db, std::vector<Triangle>& out);
ZWQVDTM_EXPORT Read readEdges(ZcDbDatabase* db, std::vector<Edge>& out);
ZWQVDTM_EXPORT Read readPointPairs(ZcDbDatabase* db, std::vector<PointPair>& out);

// Writes the record into db's DTM_DICTIONARY in place of the one there: 0,
// Zcad::eOutOfMemory when memory ran out for the record, RTERROR when the
// drawing took no record. A point pair's handles are written behind the
// places when any pair has one.
ZWQVDTM_EXPORT int writeTriangles(ZcDbDatabase* db, const std::vector<Triangle>& items);
ZWQVDTM_EXPORT int writeEdges(ZcDbDatabase* db, const std::vector<Edge>& items);
ZWQVDTM_EXPORT int writePointPairs(ZcDbDatabase* db, const std::vector<PointPair>& items);

} // namespace dtmrecords

#endif // TERRAIN_DTMPLACERECORDS_H
