// MessageTest.cpp - the message-box hook: silent by default, replaceable,
// and handed the caption, text and kind of each box.
#include "TrigoMessage.h"

#include "MessageRecorder.h"

#include <gtest/gtest.h>

TEST(MessageHook, SilentDefaultAnswersOk)
{
    EXPECT_EQ(TrigoMessageBox(L"Error", L"text", TrigoMessageKind::Error), kTrigoAnswerOk);
}

TEST(MessageHook, InstalledHookSeesEveryBoxAndIsReplaceable)
{
    {
        trigo_test::MessageRecorder recorder;
        TrigoMessageBox(L"확인", L"첫째", TrigoMessageKind::Information);
        TrigoMessageBox(nullptr, nullptr, TrigoMessageKind::Plain);
        ASSERT_EQ(recorder.boxes().size(), 2u);
        EXPECT_EQ(recorder.boxes()[0].caption, L"확인");
        EXPECT_EQ(recorder.boxes()[0].text, L"첫째");
        EXPECT_EQ(recorder.boxes()[0].kind, TrigoMessageKind::Information);
        EXPECT_EQ(recorder.boxes()[1].caption, L"") << "a null text reaches the hook empty";

        // A hook answering something else is passed through.
        auto cancel = [](void*, const wchar_t*, const wchar_t*, TrigoMessageKind) { return 2; };
        const TrigoMessageHook previous = SetTrigoMessageHook(cancel, nullptr);
        EXPECT_EQ(TrigoMessageBox(L"c", L"t", TrigoMessageKind::Plain), 2);
        EXPECT_EQ(SetTrigoMessageHook(previous, &recorder), +cancel);
    }
    // The recorder put the silent default back.
    EXPECT_EQ(SetTrigoMessageHook(nullptr, nullptr), nullptr);
}
