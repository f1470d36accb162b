// Message.cpp - the message-box hook of the geometry library.
//
// The hook and its context are one pair; a mutex keeps a reader from seeing
// the hook of one installation with the context of another. Boxes are rare
// (failure paths only), so the lock costs nothing that matters. The hook is
// called outside the lock, so a hook may install another hook.
#include "TrigoMessage.h"

#include <mutex>

namespace {

struct HookSlot {
    std::mutex mutex;
    TrigoMessageHook hook = nullptr;
    void* context = nullptr;
};

HookSlot& hookSlot()
{
    static HookSlot slot;
    return slot;
}

} // namespace

TrigoMessageHook SetTrigoMessageHook(TrigoMessageHook hook, void* context)
{
    HookSlot& slot = hookSlot();
    std::lock_guard<std::mutex> lock(slot.mutex);
    TrigoMessageHook previous = slot.hook;
    slot.hook = hook;
    slot.context = hook ? context : nullptr;
    return previous;
}

int TrigoMessageBox(const wchar_t* caption, const wchar_t* text, TrigoMessageKind kind)
{
    TrigoMessageHook hook;
    void* context;
    {
        HookSlot& slot = hookSlot();
        std::lock_guard<std::mutex> lock(slot.mutex);
        hook = slot.hook;
        context = slot.context;
    }
    if (!hook)
        return kTrigoAnswerOk;
    return hook(context, caption ? caption : L"", text ? text : L"", kind);
}
