// SlopeMessages.h - every message the slope library prints or shows, in one
// place so that their wording stays byte-exact.
#ifndef SLOPE_SLOPEMESSAGES_H
#define SLOPE_SLOPEMESSAGES_H

namespace slope {

inline constexpr const wchar_t* kMsgGridProgress = L"격자를 생성합니다.";
inline constexpr const wchar_t* kMsgGridFailed = L"\n 쎌 작성 도중 에러발생.";
inline constexpr const wchar_t* kMsgSlopeProgress = L"경사도를 계산합니다.";
inline constexpr const wchar_t* kMsgNoTin = L"\n삼각망 데이타가 없습니다.";
inline constexpr const wchar_t* kMsgCellFailed = L"\nCell %d 경사도 계산오류.";
inline constexpr const wchar_t* kMsgNoContInterval = L"\n주곡선 간격이 설정 되지 않았습니다.";
inline constexpr const wchar_t* kMsgAnnotProgress = L"격자 표기중입니다.";
inline constexpr const wchar_t* kMsgNoData = L"\n데이타가 없습니다.";
inline constexpr const wchar_t* kMsgAnnotFailed = L"\n표기 오류";
inline constexpr const wchar_t* kMsgOutOfMemory = L"\n메모리가 부족합니다";
inline constexpr const wchar_t* kMsgStoreFailed = L"\n데이타 삽입 오류(%d).";
inline constexpr const wchar_t* kMsgOverlapFailed = L"\n다각형 교차 계산 오류.";

} // namespace slope

#endif // SLOPE_SLOPEMESSAGES_H
