// EzdxfSession.h - a session of the host on drawings other programs write,
// as ezdxf writes them: the fixture that opens and saves them by name in its
// scratch folder and asks ezdxf (data/ezdxf_check.py) what they hold, and
// the copies of a drawing by WBLOCK and by insertion as a block.
#ifndef HOST_TESTS_EZDXFSESSION_H
#define HOST_TESTS_EZDXFSESSION_H

#include "AppTestSupport.h"
#include "DxfTestDrawing.h"

#include <functional>
#include <memory>
#include <string>

namespace hosttest {

class EzdxfSessionTest : public HostAppTest {
protected:
    std::filesystem::path path(const std::string& name) const { return dir / (name + ".dxf"); }
    std::wstring wide(const std::string& name) const { return path(name).wstring(); }

    // What ezdxf reads of a drawing: its audit's "errors N fixes M", then
    // each request's lines (ezdxf_check.py).
    std::string check(const std::string& name, const std::string& requests) const
    {
        int status = 0;
        const std::string out = shell("/usr/bin/python3 " SUITE_TEST_DATA_DIR "/ezdxf_check.py " +
                                          path(name).string() + " " + requests + " 2>&1",
                                      status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    // The lines of a check after its audit's.
    std::string found(const std::string& name, const std::string& requests) const
    {
        const std::string out = check(name, requests);
        return out.substr(out.find('\n') + 1);
    }

    void open(const std::string& name)
    {
        ui.clearTranscript();
        run(L"OPEN", {wide(name)});
        ASSERT_FALSE(said(L"Cannot open")) << ascii(transcript());
    }
    void saveAs(const std::string& name)
    {
        ui.clearTranscript();
        // A file there already is replaced, asked.
        if (std::filesystem::exists(path(name)))
            run(L"SAVEAS", {wide(name), L"Y"});
        else
            run(L"SAVEAS", {wide(name)});
        ASSERT_TRUE(said(L"Drawing saved")) << ascii(transcript());
    }
};

enum class DrawingCopy { Wblock, InsertKept, InsertGivenUp };

// The drawing read from source copied the given way: the entities of its
// model space that take says (every one without it) written into a new
// drawing; or the whole of it inserted as block into the drawing read from
// target, kept or giving up its entities. Null, with the step that failed
// told, when one does.
inline std::unique_ptr<ZcDbDatabase>
copiedDrawing(DrawingCopy way, const std::wstring& source, const std::wstring& target,
              const wchar_t* block, const std::function<bool(const ZcDbEntity&)>& take = {})
{
    auto from = std::make_unique<ZcDbDatabase>(false);
    if (from->readDwgFile(source.c_str()) != Zcad::eOk) {
        ADD_FAILURE() << "cannot read " << ascii(source);
        return nullptr;
    }
    std::unique_ptr<ZcDbDatabase> out;
    if (way == DrawingCopy::Wblock) {
        ZcDbBlockTableRecord* ms = nullptr;
        if (zcdbOpenObject(ms, from->modelSpaceId(), ZcDb::kForRead) != Zcad::eOk)
            return nullptr;
        ZcDbObjectIdArray ids;
        for (const ZcDbObjectId& id : ms->entityIds()) {
            ZcDbEntity* e = nullptr;
            if (zcdbOpenObject(e, id, ZcDb::kForRead) != Zcad::eOk)
                continue;
            if (!take || take(*e))
                ids.append(id);
            e->close();
        }
        ms->close();
        ZcDbDatabase* written = nullptr;
        if (from->wblock(written, ids, ZcGePoint3d()) != Zcad::eOk) {
            ADD_FAILURE() << "WBLOCK failed";
            return nullptr;
        }
        out.reset(written);
    } else {
        out = std::make_unique<ZcDbDatabase>(false);
        ZcDbObjectId id;
        if (out->readDwgFile(target.c_str()) != Zcad::eOk ||
            out->insert(id, block, from.get(), way == DrawingCopy::InsertKept) != Zcad::eOk) {
            ADD_FAILURE() << "insertion into " << ascii(target) << " failed";
            return nullptr;
        }
    }
    return out;
}

} // namespace hosttest

#endif // HOST_TESTS_EZDXFSESSION_H
