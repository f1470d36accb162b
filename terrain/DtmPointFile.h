// DtmPointFile.h - what the terrain library's own point files share: the
// points of a file, read through the site-work library's frame so that a
// line means the same here as in an imported NEZ file, and the thinning's
// work behind both of its array forms and its file form.
#ifndef TERRAIN_DTMPOINTFILE_H
#define TERRAIN_DTMPOINTFILE_H

#include <cstddef>

#include "DtmPrivate.h"
#include "PointFileText.h"

namespace dtm {

// Bytes of a point line; a longer line is reported and passed over, as the
// site-work library's coordinate lists do.
inline constexpr std::size_t kPointLineBytes = 255;

// ---- Reading --------------------------------------------------------------

// The points of a point file, read by the rule of the site-work library's
// coordinate lists (PointFileText.h): N E Z or name N E Z (E N Z where a
// header line names them so), the layout decided by lines taken across the
// file together, comment and blank lines passed over, and every line that
// gives no point (a header, a point without elevation, a field that is no
// number, NaN or infinity among them) reported with its number and passed
// over; the lines written with decimal commas are named together. The file
// is read in blocks: the thinning of a point file runs in bounded memory
// however long the file is.
class ZWQVDTM_FOR_TEST PointFileScan {
public:
    enum class Step {
        Point,  // nez holds a point (northing, easting, elevation)
        End,    // after the last line
        Failed, // the file could not be read further (reported)
    };
    enum class Opened {
        Yes,
        CannotOpen, // the file cannot be opened for reading
        Refused,    // UTF-16 text, or a log rather than a list: said on the command line
    };

    Opened open(const wchar_t* path);
    Step next(double nez[3]);
    // Prints how many lines were passed over, when more than one was, and
    // names the lines that could have been read in the other layout.
    void finish() const;

    int lineNumber() const { return mLines.lineNumber(); }
    long long position() const { return mLines.position(); }
    long long size() const { return mLines.size(); }
    // Lines reported and passed over.
    int skipped() const { return mReports.count() + mDecimalCommas.count(); }
    // Whether the file's lines give the easting before the northing (a
    // header line said so): a thinned file is written in the input's order.
    bool eastFirst() const { return mShape.axes == site::NezAxes::EastFirst; }

private:
    site::PointFileLines mLines;
    site::NezListShape mShape;
    site::NezLayoutDoubts mDoubts;
    site::DecimalCommaLines mDecimalCommas;
    site::LineReports mReports;
    site::LineReports mFurtherRecords{site::kMsgFurtherRecordCount};
    site::CutLineWatch mCut;
    bool mEndMarkTold = false;
};

// ---- Thinning ---------------------------------------------------------------

// The file form of the thinning with a chunk of at most chunkCap points:
// CDtm::reduceDTMPoints with two paths passes the cap it derives from the
// memory of the machine; the tests pass small ones.
ZWQVDTM_FOR_TEST void thinPointFile(const wchar_t* inPath, double tolerance, const wchar_t* outPath,
                                    long long chunkCap);

// The largest chunk the file form takes: 100,000,000 points, or fewer on a
// machine whose memory would not hold them beside everything else.
long long thinningChunkCap();

} // namespace dtm

#endif // TERRAIN_DTMPOINTFILE_H
