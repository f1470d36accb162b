// TriangulationCommands.cpp - Triangulate, TriToFace, DelFace and delDtmData.
//
// The triangulation, the faces and the stored records belong to the terrain
// model; these handlers decide which checks come first, in which order the
// model's operations run and what the user is told.
#include "TriangulationCommands.h"

#include "CDtm.h"
#include "CRecordStore.h"
#include "CSiteWork.h"
#include "CommandGuard.h"
#include "DtmMessages.h"
#include "DtmRecordKeys.h"
#include "DtmModule.h"
#include "ErrorBox.h"
#include "HostWindow.h"
#include "ListsCause.h"
#include "ModelDrawing.h"
#include "SiteUtil.h"
#include "WorkingDb.h"
#include "ZcDbDatabase.h"
#include "ZcEd.h"

#include <string>

namespace {

// Takes the earlier temporary triangles off the screen.
void redrawScreen()
{
    zcedRedraw(nullptr, 0);
}

// Whether db was saved with the model's digital-map switch on (its
// DIGITALMAP record holds a non-zero value).
bool savedWithDigitalMap(ZcDbDatabase* db)
{
    host::RbChain chain;
    if (!CRecordStore(db, dtmkeys::kDtmDict).read(dtmkeys::kDigitalMap, chain).ok())
        return false;
    CRecordReader in(chain.get());
    int on = 0;
    return in.integer(70, on) && on != 0;
}

} // namespace

void cmdTriangulate(CDtm* model)
{
    redrawScreen();
    CSiteWork* site = dtmplugin::surveyDatabase();
    if (site == nullptr)
        return;
    // Without a model (it could not be made when the module started) there
    // is nothing to build into.
    if (model == nullptr)
        return;
    // Lists that name points or lines the drawing no longer holds (erased
    // by the host's own commands), or lack points it holds, would build a
    // model the drawing contradicts, which its save would not store; the
    // user is told why, as the save tells it, and how to read them again.
    if (const site::ListsFit fit = site::listsFitDrawing(*site, qv::db::workingDb());
        fit != site::ListsFit::kSame) {
        plugincommon::errorBox(
            (std::wstring(plugincommon::listsCause(fit)) + dtmmsg::kListsNotTheDrawings).c_str());
        return;
    }
    const std::size_t points = site->pointHandles.size();
    if (points == 0) {
        plugincommon::errorBox(dtmmsg::kNoPoints);
        return;
    }
    if (points < 3) {
        plugincommon::errorBox(dtmmsg::kTooFewPoints);
        return;
    }
    // The stored switch is not read back: the user is told, so that a
    // model built without the contours is not taken for the one saved.
    if (!model->getDigitalMap() && savedWithDigitalMap(qv::db::workingDb()))
        zcutPrintf(dtmmsg::kDigitalMapNotSet);
    // The points the triangulation adds carry the suite's extended data.
    zcdbRegApp(site->appName);
    try {
        // A new model starts from the surveyed points only: this drawing's.
        dtmplugin::setModelDrawing();
        model->purgeAndLoadSurveyPoints();
        if (!site->breakList.empty())
            model->setBrkSegList(site->breakList, false);
        // Points that memory kept from the model are not too few points:
        // the loading has said why, and the guard takes the command back.
        if (plugincommon::memoryRanOut())
            return;
        if (model->Tin() != 1) {
            // A run that memory stopped has said so.
            if (!plugincommon::memoryRanOut())
                plugincommon::errorBox(dtmmsg::kTinFailed);
            return;
        }
    } catch (...) {
        // The boundary undoes the drawing's changes; a model half built
        // from points that are gone again must not stay behind.
        model->clearMemory();
        throw;
    }
    redrawScreen();
    model->drawTriangles(kTempTriangleColour);
}

void cmdTriToFace(CDtm* model)
{
    if (model == nullptr || model->getNOfTri() == 0)
        return;
    if (dtmplugin::surveyDatabase() == nullptr)
        return;
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    model->setFaceColor(80, 8);
    model->TriToFace();
    // Faces left out for want of memory are no finished work: the command
    // guard says so and takes the others back.
    if (plugincommon::memoryRanOut())
        return;
    zcutPrintf(dtmmsg::kFacesMade);
}

void cmdDelFace(CDtm* model)
{
    if (dtmplugin::surveyDatabase() == nullptr || model == nullptr)
        return;
    // A failed undo mark costs only the undo step; the command goes on.
    (void)SiteUtil::setUndoMark();
    model->deleteFaces();
    zcutPrintf(dtmmsg::kFacesRemoved);
}

void cmdDelDtmData(CDtm* model)
{
    if (model == nullptr)
        return;
    // The model emptied is this drawing's: nothing of it is stored here.
    dtmplugin::setModelDrawing();
    model->clearMemory();
    ZcDbDatabase* db = qv::db::workingDb();
    model->removeTriDelList(db);
    const int r = model->removeDtmData(db);
    if (r != 0)
        zcutPrintf(dtmmsg::kDataRemoveError, r);
    else
        zcutPrintf(dtmmsg::kDataRemoved);
}
