// MessageRecorder.h - installs a message-box hook that records the boxes a
// test provokes, and removes it again at the end of the scope.
#ifndef GEOMETRY_TESTS_MESSAGERECORDER_H
#define GEOMETRY_TESTS_MESSAGERECORDER_H

#include "TrigoMessage.h"

#include <string>
#include <vector>

namespace trigo_test {

struct RecordedBox {
    std::wstring caption;
    std::wstring text;
    TrigoMessageKind kind;
};

class MessageRecorder {
public:
    MessageRecorder() { mPrevious = SetTrigoMessageHook(&MessageRecorder::record, this); }
    ~MessageRecorder() { SetTrigoMessageHook(mPrevious, nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<RecordedBox>& boxes() const { return mBoxes; }

private:
    static int record(void* context, const wchar_t* caption, const wchar_t* text,
                      TrigoMessageKind kind)
    {
        static_cast<MessageRecorder*>(context)->mBoxes.push_back({caption, text, kind});
        return kTrigoAnswerOk;
    }

    TrigoMessageHook mPrevious = nullptr;
    std::vector<RecordedBox> mBoxes;
};

} // namespace trigo_test

#endif // GEOMETRY_TESTS_MESSAGERECORDER_H
