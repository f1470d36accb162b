// DtmRecordKeys.h - the names under which a terrain model is kept in a
// drawing: the dictionaries of the named-objects dictionary and their
// records' keys, for the model's own records code and for the plug-in that
// saves and reads them.
#ifndef TERRAIN_DTMRECORDKEYS_H
#define TERRAIN_DTMRECORDKEYS_H

namespace dtmkeys {

inline constexpr const wchar_t* kDtmDict = L"DTM_DICTIONARY";
inline constexpr const wchar_t* kTriDelDict = L"DTM_TRIDELDICT";
inline constexpr const wchar_t* kTriangles = L"TRIANGLES";
inline constexpr const wchar_t* kEdges = L"EDGES";
inline constexpr const wchar_t* kMinAng = L"DTMMINANG";
inline constexpr const wchar_t* kDigitalMap = L"DIGITALMAP";
inline constexpr const wchar_t* kPtBrkline = L"PTBRKLINE";
inline constexpr const wchar_t* kContLayer = L"CONTLAYER";
inline constexpr const wchar_t* kTriDel = L"TRIDEL";

} // namespace dtmkeys

#endif // TERRAIN_DTMRECORDKEYS_H
