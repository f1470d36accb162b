// DxfBinary.h - the groups of a binary DXF file, as the text reader sees
// them: each value handed back as the text a text file would hold, so that
// every stage after the group source is the same for both forms.
#ifndef HOST_DXF_DXFBINARY_H
#define HOST_DXF_DXFBINARY_H

#include "DxfIo.h"

#include <memory>
#include <string_view>
#include <vector>

namespace host {

// Whether the file is a binary DXF (it opens with the binary sentinel).
bool isBinaryDxf(std::string_view file);

// Groups one after another, 999 comments included. A group's "line" is
// its ordinal in the file (the first group is 1): a binary file has no
// lines, and the ordinal stays within an int for every file the reader
// takes, where a byte offset would not.
class BinaryGroups {
public:
    // file starts with the sentinel. With keepValues, every value handed
    // back stays valid while the source lives (the builder holds the groups
    // of the header to the end); without, only the last one does.
    BinaryGroups(std::string_view file, bool keepValues);

    // False at the end of the file; a ReadError for a group that cannot be
    // decoded.
    bool next(RawGroup& g);
    int lastLine() const { return mOrdinal; }
    // Whether the group's value is text (a string or handle), as against a
    // number or binary data written as text.
    bool isText(int code) const;
    // Bytes not yet read.
    std::string_view rest() const { return mFile.substr(mPos); }
    // A value made by the caller, kept as the values are.
    std::string_view store(std::string_view value);

private:
    std::string_view mFile;
    std::size_t mPos = 0;
    int mOrdinal = 0;
    bool mShortCodes = false; // R12 and before: one-byte group codes
    bool mKeep;
    // Text of the numbers, in chunks that never move once written.
    std::vector<std::unique_ptr<char[]>> mChunks;
    std::size_t mUsed = 0, mCapacity = 0;
};

} // namespace host

#endif // HOST_DXF_DXFBINARY_H
