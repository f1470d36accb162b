// PathMaking.cpp - one polyline, a path, built from a chain of drawing
// objects picked one after another: the kerb or edge lines of a surveyed
// road drawn as separate pieces. Consecutive objects must meet or are made
// to meet on request; at the end each is cut where it meets its neighbours
// and the picked pieces are joined.
//
// Every connection this procedure makes is bracketed by an undo mark of its
// own, so that taking an object back (U) takes back exactly its connection
// and never the user's earlier work. The cutting at the finish is undone
// the same way once the joined polyline has been captured, and the capture
// is made again afterwards: the picked objects stay as they were and the
// user's clipboard is not touched.
#include "CSiteWork.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "CIntVarSet.h"
#include "COpenObject.h"
#include "CatchReport.h"
#include "HostWindow.h"
#include "SiteMessages.h"
#include "SitePrivate.h"
#include "SiteUtil.h"

namespace {

// One object of the chain.
struct Link {
    ZcDbObjectId id;
    double pick[3] = {0.0, 0.0, 0.0};  // where the user picked it, at elevation 0
    double cross[3] = {0.0, 0.0, 0.0}; // where it meets the object before it
    int mark = 0; // depth of the undo mark before its connection; 0 without one
};

class PathChain {
public:
    bool empty() const { return mLinks.empty(); }
    std::vector<Link>& links() { return mLinks; }

    void highlightAll() const
    {
        for (const Link& l : mLinks)
            (void)SiteUtil::redrawEnt(l.id, 3); // a highlight is only for the eye
    }
    void unhighlightAll() const
    {
        for (const Link& l : mLinks)
            (void)SiteUtil::redrawEnt(l.id, 4);
    }

    // S: picks objects until the user stops picking.
    void select(double limit)
    {
        for (;;) {
            Link link;
            if (SiteUtil::selectEntity(site::kPathPickPrompt, link.id, link.pick) != 0)
                return;
            link.pick[2] = 0.0;
            take(link, limit);
            highlightAll();
        }
    }

    // D: the last object leaves the chain; its connection stays.
    void dropLast()
    {
        if (mLinks.empty())
            return;
        (void)SiteUtil::redrawEnt(mLinks.back().id, 4);
        mLinks.pop_back();
    }

    // U: the last object leaves the chain and the connection that joined it
    // is taken back; the others are found again where they were picked.
    void undoLast()
    {
        if (mLinks.empty())
            return;
        const int mark = mLinks.back().mark;
        dropLast();
        // Going back to the object's own mark also takes back what was
        // connected after it to objects dropped since.
        while (mark > 0 && mMarks >= mark && backToMark()) {
        }
        for (Link& l : mLinks) {
            ZcDbObjectId found;
            if (SiteUtil::getEntityAt(found, l.pick) == 0)
                l.id = found;
            (void)SiteUtil::redrawEnt(l.id, 3);
        }
    }

    // The cut and joined polyline, made again after the cutting has been
    // undone. 0, or RTERROR when there is no chain or the join fails.
    int finish()
    {
        if (mLinks.empty())
            return RTERROR;
        (void)SiteUtil::setUndoMark();
        unhighlightAll();
        for (std::size_t i = 1; i < mLinks.size(); ++i) {
            Link& prev = mLinks[i - 1];
            Link& cur = mLinks[i];
            const double at[3] = {cur.cross[0], cur.cross[1], 0.0};
            // A cut that cannot be made shows in the join.
            (void)SiteUtil::breakEntityAt(prev.id, at);
            (void)SiteUtil::breakEntityAt(cur.id, at);
            for (Link* l : {&prev, &cur}) {
                ZcDbObjectId piece;
                if (SiteUtil::getEntityAt(piece, l->pick) == 0)
                    l->id = piece;
            }
        }
        ZcDbObjectIdArray others;
        for (std::size_t i = 1; i < mLinks.size(); ++i)
            others.append(mLinks[i].id);
        ZcDbObjectId joined;
        if (SiteUtil::joinToPolyline(mLinks.front().id, others, joined) != 0) {
            (void)SiteUtil::undoCmd();
            return RTERROR;
        }
        std::unique_ptr<ZcDbEntity> path;
        {
            COpenObject open(joined);
            if (open.pEnt)
                path.reset(static_cast<ZcDbEntity*>(open.pEnt->clone()));
        }
        // Back to the mark: the cut objects return whole and the joined
        // polyline goes with them; its copy is then added anew.
        if (SiteUtil::undoCmd() != 0 || !path)
            return RTERROR;
        ZcDbObjectId id;
        if (SiteUtil::appendEntity(id, path.get(), true) != 0)
            return RTERROR;
        path.release(); // the drawing owns it now
        return 0;
    }

private:
    void take(Link& link, double limit)
    {
        if (mLinks.empty()) {
            append(link);
            return;
        }
        const Link& last = mLinks.back();
        if (link.id == last.id) {
            zcutPrintf(site::kMsgAlreadyTaken);
            return;
        }
        ZcGePoint3dArray pts;
        // An object that is no curve meets nothing and is not taken.
        if (SiteUtil::intersectPts2D(last.id, link.id, pts, ZcDb::kOnBothOperands, true) != 0)
            return;
        if (pts.length() > 1) {
            zcutPrintf(site::kMsgManyCrossings);
            return;
        }
        if (pts.length() == 1) {
            setCross(link, pts[0]);
            append(link);
            return;
        }
        if (AfxMessageBox(site::kAskConnect, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        const bool marked = SiteUtil::setUndoMark() == 0;
        if (marked)
            ++mMarks;
        bool taken = false;
        if (SiteUtil::connect2Entities(last.id, link.id, limit) != 0) {
            zcutPrintf(site::kMsgConnectError);
        } else if (SiteUtil::intersectPts2D(last.id, link.id, pts, ZcDb::kOnBothOperands, true) ==
                       0 &&
                   pts.length() > 0) {
            setCross(link, pts[0]);
            link.mark = marked ? mMarks : 0;
            append(link);
            taken = true;
        } else {
            // Connected but still not meeting: without a crossing the pair
            // cannot be cut, so the connection is taken back.
            zcutPrintf(site::kMsgConnectError);
        }
        if (!taken && marked)
            (void)backToMark();
        const int regen = zcedCommand(RTSTR, L"_regen", RTNONE);
        (void)regen; // the display catches up at the next regeneration anyway
    }

    static void setCross(Link& link, const ZcGePoint3d& p)
    {
        link.cross[0] = p.x;
        link.cross[1] = p.y;
        link.cross[2] = 0.0;
    }
    void append(const Link& link)
    {
        mLinks.push_back(link);
        (void)SiteUtil::redrawEnt(link.id, 3);
    }
    bool backToMark()
    {
        if (SiteUtil::undoCmd() != 0)
            return false;
        --mMarks;
        return true;
    }

    std::vector<Link> mLinks;
    int mMarks = 0; // marks of connections still in the undo list
};

} // namespace

int CSiteWork::makePath()
{
    PathChain chain;
    try {
        // The start mark brackets the whole procedure for the user's UNDO.
        (void)SiteUtil::setUndoMark();
        CIntVarSet echo(L"CMDECHO", 0);
        double limit = 1.0;
        for (;;) {
            zcedInitGet(RSG_NONULL, L"S D T U Q");
            wchar_t keyword[32] = {};
            const int rc = zcedGetKword(site::kPathKeywordPrompt, keyword);
            zcedInitGet(0, nullptr);
            if (rc == RTCAN) {
                chain.unhighlightAll();
                return RTCAN;
            }
            if (rc == RTERROR) {
                // No host to ask: asking again would never end.
                chain.unhighlightAll();
                return RTERROR;
            }
            if (rc != RTNORM) {
                zcutPrintf(site::kMsgBadOption);
                continue;
            }
            const wchar_t key = keyword[0] >= L'a' && keyword[0] <= L'z'
                                    ? wchar_t(keyword[0] - L'a' + L'A')
                                    : keyword[0];
            if (key == L'Q' && keyword[1] == L'\0')
                break;
            if (keyword[1] != L'\0') {
                zcutPrintf(site::kMsgBadOption);
                continue;
            }
            switch (key) {
            case L'S':
                chain.select(limit);
                break;
            case L'D':
                chain.dropLast();
                break;
            case L'U':
                chain.undoLast();
                break;
            case L'T': {
                wchar_t prompt[64];
                std::swprintf(prompt, 64, site::kPathLimitPrompt, limit);
                double entered = 0.0;
                if (zcedGetDist(nullptr, prompt, &entered) == RTNORM)
                    limit = entered;
                break;
            }
            default:
                zcutPrintf(site::kMsgBadOption);
                break;
            }
        }
        return chain.finish();
    } catch (...) {
        qv::report::caught(L"CSiteWork::makePath");
        return RTERROR;
    }
}
