// PointFileFrame.cpp - the frame every point-file reader of the library
// reads through (see PointFileFrame.h).
#include "PointFileFrame.h"

#include <new>

#include "CatchReport.h"
#include "HostText.h"
#include "SiteUtil.h"
#include "SpareBlock.h"
#include "ZcEd.h"

namespace site {

// Carries one point file through a reader: it opens the file, hands out its lines, makes the
// points and gathers counts, messages and a box text in one result. PointFileFormat::read enters
// through run, which calls open, then the reader's own function, then finish; an exception from
// the reader goes through readFailed before finish. The reader calls back into next, add and the
// skipping and reporting methods. The result keeps the first error and the first box, so later
// trouble does not hide the cause. Two helpers cut text to a byte length.
std::wstring cutToAnsiBytes(std::wstring_view text, std::size_t maxBytes)
{
    return std::wstring(ansiBytesPrefix(text, maxBytes));
}

std::wstring_view ansiBytesPrefix(std::wstring_view text, std::size_t maxBytes)
{
    // Characters beyond ASCII count as two bytes, and none is split: with a limit of 4, "ab" and
    // one such character fit, a second does not. The returned view points into text, which must
    // outlive it.
    std::size_t bytes = 0, i = 0;
    for (; i < text.size(); ++i) {
        const std::size_t w = (text[i] >= 0 && text[i] < 0x80) ? 1 : 2;
        if (bytes + w > maxBytes)
            break;
        bytes += w;
    }
    return text.substr(0, i);
}

// ---------------------------------------------------------------------------

PointFileRead::PointFileRead(const PointFileFormat& format, CSiteWork& site, ZcDbDatabase* db)
    : mFormat(*format.reader), mWhere(hostFormat(kMsgReaderName, orEmpty(format.name))),
      mSite(site), mDb(db), mReplaced(kMsgReplacedCount), mFurtherRecords(kMsgFurtherRecordCount),
      mNumbersCut(kMsgNumbersCutCount)
{
}

PointFileRead::~PointFileRead()
{
    // Hands back the block taken in open. After readFailed it has already been freed, and after a
    // failed open it was never taken.
    giveSpareBlock(std::move(mCushion));
}

// A file that does not open returns at once, without finish and its closing messages. A reader
// that throws still reaches finish, so the points made until then are reported.
PointFileReadResult PointFileRead::run(const PointFileFormat& format, CSiteWork& site,
                                       const wchar_t* path, ZcDbDatabase* db)
{
    PointFileRead file(format, site, db);
    if (!file.open(path))
        return file.result();
    try {
        file.mFormat.read(file);
    } catch (...) {
        file.readFailed();
    }
    return file.finish();
}

// To be called from a catch block only, since it rethrows the current exception to sort it. A
// refusal ends the whole read, and so does lack of memory when the format has a box for it;
// anything else costs just this line.
void PointFileRead::lineFailed(int line)
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        if (mFormat.outOfMemory.text != nullptr)
            throw;
        qv::report::caught(mWhere.c_str());
        skipped(line);
    } catch (const PointFileRefusal&) {
        throw;
    } catch (...) {
        qv::report::caught(mWhere.c_str());
        skipped(line);
    }
}

// Like lineFailed it needs an exception in flight. It turns that exception into messages and lets
// none of the sorted kinds travel on.
void PointFileRead::readFailed()
{
    const int line = lineNumber();
    // Frees the reserve before any message is built, so that reporting a lack of memory has memory
    // to work with.
    mCushion.reset();
    try {
        throw;
    } catch (const PointFileRefusal& refusal) {
        failWithBox(line, refusal.box.text, refusal.box.caption, refusal.box.flags);
    } catch (const std::bad_alloc&) {
        if (mFormat.outOfMemory.text != nullptr) {
            qv::report::noteOutOfMemory();
            failWithBox(line, mFormat.outOfMemory.text, mFormat.outOfMemory.caption,
                        mFormat.outOfMemory.flags);
        } else {
            qv::report::caught(mWhere.c_str());
            fail(line, hostFormat(kMsgReadStopped, line));
        }
    } catch (...) {
        // What was made stays; the rest of the file is not read.
        qv::report::caught(mWhere.c_str());
        fail(line, hostFormat(kMsgReadStopped, line));
    }
}

void PointFileRead::box(const wchar_t* text, const wchar_t* caption, unsigned flags)
{
    // Nothing is displayed here; the text is stored in the result. A format without a box passes
    // null, and once a box is set it stands.
    if (text == nullptr || !mResult.boxText.empty())
        return;
    mResult.boxText = text;
    mResult.boxCaption = caption ? caption : L"";
    mResult.boxFlags = flags;
}

bool PointFileRead::open(const wchar_t* path)
{
    // Taken before any point is added, because generatedNumber counts on from it.
    mListedAtStart = mSite.GetNOfPts();
    if (path == nullptr || !mLines.open(path, mFormat.lineLimit, mFormat.hold)) {
        mResult.status = RTERROR;
        box(mFormat.noFile.text, mFormat.noFile.caption, mFormat.noFile.flags);
        return false;
    }
    mSite.SetPointFName(path);
    // Every reader reads 8-bit text: a file saved as "Unicode text" would
    // give a report for every line and no point.
    if (const std::wstring refusal = utf16Message(mLines.encoding()); !refusal.empty()) {
        // The message begins with a line break meant for the command line. It is dropped here, as
        // failWithBox puts its own in front.
        failWithBox(0, refusal.c_str() + 1, kCaptionError, MB_ICONERROR);
        return false;
    }
    mCushion = takeSpareBlock();
    if (mFormat.pauseDisplay)
        mPause = std::make_unique<DisplayPause>();
    return true;
}

// Delivers the next line that fits the limit. Longer ones are reported as skipped and put into
// mDropped, which covers just the lines dropped during the latest call.
bool PointFileRead::next(std::string_view& line)
{
    mDropped.clear();
    for (;;) {
        switch (mLines.next(line)) {
        case PointFileLines::Status::Line:
            return true;
        case PointFileLines::Status::LongLine:
            // A record cut to the limit could read as another, wrong one.
            skipped(lineNumber(), hostFormat(kMsgLongLineDropped, lineNumber(),
                                             static_cast<int>(mFormat.lineLimit)));
            mDropped.emplace_back(line);
            continue;
        case PointFileLines::Status::Failed:
            stop(lineNumber(), hostFormat(kMsgReadFailed, lineNumber()));
            return false;
        case PointFileLines::Status::End:
            // The flag keeps the message from being repeated when a reader calls next again after
            // the end.
            if (mLines.endMarkLine() > 0 && !mEndMarkTold) {
                mEndMarkTold = true;
                problem(mLines.endMarkLine(),
                        hostFormat(kMsgTextAfterEndMark, mLines.endMarkLine()));
            }
            return false;
        }
    }
}

// A line with characters that cannot be converted is still delivered; the replacement is reported,
// not treated as a failure.
bool PointFileRead::next(std::wstring& line)
{
    std::string_view bytes;
    if (!next(bytes))
        return false;
    line.clear();
    if (!mLines.toWide(bytes, line))
        textReplaced();
    return true;
}

void PointFileRead::unread()
{
    mLines.unread();
}

// Tells whether a field may be incomplete because the file stops within it. If the last line is
// "1,100.0,20" without a line end, this holds for "20" but not for "100.0". The field must be a
// view into line, as the addresses are compared.
bool PointFileRead::cutAtEnd(std::string_view line, std::string_view field) const
{
    return !mLines.lineEnded() && !field.empty() &&
           field.data() + field.size() == line.data() + line.size();
}

// Runs through the remaining lines without reporting them, so that the line count in the result
// covers them as well. A read error also ends the loop.
void PointFileRead::endOfData()
{
    std::string_view rest;
    for (;;) {
        const PointFileLines::Status s = mLines.next(rest);
        if (s == PointFileLines::Status::End || s == PointFileLines::Status::Failed)
            break;
    }
}

std::wstring PointFileRead::text(std::string_view bytes)
{
    std::wstring out;
    if (!mLines.toWide(bytes, out))
        textReplaced();
    return out;
}

std::wstring PointFileRead::columnText(std::string_view bytes)
{
    std::wstring out;
    // The whole field is tried first, then without its last byte, without its first, and without
    // both. Only when all of these fail does text convert it with replacements.
    if (mLines.toWide(bytes, out))
        return out;
    // A cut through a double-byte character at either end.
    for (std::size_t head = 0; head <= 1 && head < bytes.size(); ++head)
        for (std::size_t tail = 0; tail <= 1 && head + tail < bytes.size(); ++tail)
            if ((head > 0 || tail > 0) &&
                mLines.toWide(bytes.substr(head, bytes.size() - head - tail), out))
                return out;
    return text(bytes);
}

void PointFileRead::textReplaced()
{
    // One report for each line, however many of its fields are affected.
    if (mTextLine == lineNumber())
        return;
    mTextLine = lineNumber();
    const std::wstring message = hostFormat(kMsgTextReplaced, lineNumber(), hostAnsiCodePage());
    if (mResult.error.empty()) {
        mResult.error = message.substr(1);
        mResult.errorLine = lineNumber();
    }
    mReplaced.report(lineNumber(), message);
}

void PointFileRead::startProgress()
{
    mMeter.start();
}

void PointFileRead::showProgress()
{
    const long long size = mLines.size();
    if (size <= 0) {
        // Without a known size there is no percentage; the largest long long puts the next update
        // out of reach.
        mNextPercentAt = static_cast<long long>(~0ull >> 1);
        return;
    }
    mMeter.setProgress(mLines.position(), size);
    // The percentage shown is position * 100 / size, rounded down: it next
    // changes at the first position p with p * 100 >= (shown + 1) * size.
    const long long next = mMeter.position + 1;
    // Adding 99 rounds the division up. With a size of 250 and 4 percent shown, this gives (5 *
    // 250 + 99) / 100 = 13: position 13 is 5.2 percent, position 12 only 4.8.
    mNextPercentAt = (next * size + 99) / 100;
}

// The entity already exists when it is listed. If listing throws, the entity is erased again, so
// that drawing and lists agree, and the exception goes on to the caller.
void listMadePoint(PointLister& lister, SurvPoint& pt, const ZcDbObjectId& id,
                   ModelSpaceAppender* space)
{
    try {
        lister.enlist(pt);
    } catch (...) {
        // Erasing the point may need its owner.
        if (space != nullptr)
            space->close();
        // An entity that cannot be erased either stays unlisted; the next
        // drawing load finds the lists and the drawing apart and reads them
        // again.
        (void)SiteUtil::deleteEntity(id);
        throw;
    }
}

namespace {

// Text without the NULs (and the blanks among them) that pad its end: text
// itself when no NUL pads it, else the text kept in storage.
const std::wstring& withoutPadding(const std::wstring& text, std::wstring& storage)
{
    // Blanks go only together with a NUL: "AB" with two blanks is kept as it is, while "AB", a
    // blank and a NUL become "AB". The result refers to text or storage, so both must outlive it.
    std::size_t end = text.size();
    bool padded = false;
    while (end > 0 && (text[end - 1] == L'\0' || text[end - 1] == L' ')) {
        padded = padded || text[end - 1] == L'\0';
        --end;
    }
    if (!padded)
        return text;
    storage.assign(text, 0, end);
    return storage;
}

} // namespace

// Makes one point and, in the working database, lists it. A null layer means that the code names
// the layer. Returns false when the point could not be created; an exception from listing passes
// through.
bool PointFileRead::add(double x, double y, double z, const std::wstring& codeRead,
                        const std::wstring& numberRead, const wchar_t* layer, bool withNumber)
{
    std::wstring codeStorage, numberStorage;
    const std::wstring& code = withoutPadding(codeRead, codeStorage);
    const std::wstring& number = withoutPadding(numberRead, numberStorage);
    std::wstring layerName = layer ? std::wstring(layer) : code;
    if (layerName.empty() || layerName == L" ")
        layerName = kNoCodeLayer;
    SurvPoint pt;
    ZcDbObjectId id;
    int attrib = 0;
    const std::wstring pointNo = withNumber ? std::wstring(keptNumber(number)) : std::wstring();
    const int made = mSite.createQVPoint(x, y, z, layerName.c_str(), id, attrib, code.c_str(),
                                         withNumber ? pointNo.c_str() : nullptr, pt.handle, mDb);
    if (made != 0) {
        // Only the first failed creation is reported, as the cause may well hit every following
        // point too.
        if (!mCreateFailed)
            problem(lineNumber(), hostFormat(kMsgNotCreated, lineNumber()));
        mCreateFailed = true;
        return false;
    }
    // Points made in another database are created and counted but do not enter the site's lists.
    if (isWorkingDatabase(mDb)) {
        PointLister lister(mSite);
        listMadePoint(lister, pt, id);
    }
    // Counted after listing, so a point erased again by listMadePoint is not included.
    ++mResult.created;
    mLastHandle = pt.handle;
    return true;
}

std::wstring PointFileRead::generatedNumber() const
{
    // With 120 points listed at the start and 5 made since, the next number is 126. A failed
    // creation uses up no number.
    return std::to_wstring(mListedAtStart + mResult.created + 1);
}

bool PointFileRead::listed(const std::wstring& number, SurvPoint& out)
{
    // An empty number matches no point, so points without numbers are not taken for each other.
    return !number.empty() && mSite.getPtByEigen(number.c_str(), mSite.pointHandles, out) == 0;
}

void PointFileRead::skipped(int line)
{
    skipped(line, hostFormat(kMsgSkippedRecord, line));
}

void PointFileRead::skipped(int line, const std::wstring& message)
{
    ++mResult.skipped;
    noteFirst(line, message);
    mSkipped.report(line, message);
}

void PointFileRead::skippedTogether(int line, int count, const std::wstring& message)
{
    // Several records lost for one reason give one message but count in full.
    mResult.skipped += count;
    problem(line, message);
}

template <class MakeMessage>
void PointFileRead::reportLine(LineReports& reports, int line, MakeMessage&& makeMessage)
{
    // Beyond the lines shown the reports only count.
    if (!mResult.error.empty() && reports.count() >= LineReports::kShown) {
        reports.report(line, std::wstring());
        return;
    }
    const std::wstring message = makeMessage();
    noteFirst(line, message);
    reports.report(line, message);
}

void PointFileRead::codeHoldsRecord(int line)
{
    reportLine(mFurtherRecords, line, [&] { return hostFormat(kMsgFurtherRecord, line); });
}

std::wstring_view PointFileRead::keptNumber(std::wstring_view number)
{
    // The result is a view into number and valid only as long as that is. A cut is reported with
    // both forms.
    const std::wstring_view kept = number.substr(0, kPointNumberChars);
    if (kept.size() < number.size()) {
        const int line = lineNumber();
        reportLine(mNumbersCut, line, [&] {
            return hostFormat(kMsgNumberCut, line, std::wstring(number), std::wstring(kept));
        });
    }
    return kept;
}

void PointFileRead::noteFirst(int line, const std::wstring& message)
{
    if (mResult.error.empty()) {
        mResult.error = message.substr(message.starts_with(L"\n") ? 1 : 0);
        mResult.errorLine = line;
    }
}

void PointFileRead::problem(int line, const std::wstring& message)
{
    noteFirst(line, message);
    // A leading line break marks messages for the command line; others go into the result only.
    // Printing through %s keeps a percent sign in the message from being read as a format.
    if (message.starts_with(L"\n"))
        zcutPrintf(L"%s", message.c_str());
}

void PointFileRead::stop(int line, const std::wstring& message)
{
    // Marks the read as ended early; leaving the loop is up to the caller, as next does by
    // returning false.
    mResult.stopped = true;
    problem(line, message);
}

void PointFileRead::fail(int line, const std::wstring& message)
{
    stop(line, message);
    box(mFormat.failure.text, mFormat.failure.caption, mFormat.failure.flags);
}

void PointFileRead::failWithBox(int line, const wchar_t* text, const wchar_t* caption,
                                unsigned flags)
{
    // The line break makes problem print the text as well. text must not be null here, unlike in
    // box.
    stop(line, std::wstring(L"\n") + text);
    box(text, caption, flags);
}

PointFileReadResult PointFileRead::finish()
{
    // The collected reports are closed first, so that their totals precede the closing messages.
    mSkipped.finish();
    mReplaced.finish();
    mFurtherRecords.finish();
    mNumbersCut.finish();
    if (mResult.noCoordinates > 0)
        zcutPrintf(kMsgWithoutCoordinates, mResult.noCoordinates);
    mResult.lines = mLines.lineNumber();
    // "No points" is said only when nothing else explains the empty result.
    if (mResult.created == 0 && mResult.error.empty() && mResult.status == 0)
        problem(0, kMsgNoPoints);
    mPause.reset();
    mMeter.end();
    return mResult;
}

} // namespace site

PointFileReadResult PointFileFormat::read(CSiteWork& site, const wchar_t* path,
                                          ZcDbDatabase* db) const
{
    // Checked before run, which dereferences reader at once. A null path needs no check here, as
    // open turns it away.
    if (reader == nullptr || reader->read == nullptr) {
        // A row that names no reader reads nothing.
        PointFileReadResult none;
        none.status = RTERROR;
        return none;
    }
    return site::PointFileRead::run(*this, site, path, db);
}
