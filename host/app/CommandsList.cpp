// CommandsList.cpp - LIST, SETVAR, COMMANDS and the module commands.
#include <cmath>

#include "HostFormat.h"
#include "Commands.h"
#include "host/SysVars.h"

namespace host {

namespace {

// The order of the tests decides the text: the two inherited colours go by name, a true colour as
// its three parts, and what is left as its index. Parts 255, 128 and 0 give "255,128,0"; index 3
// gives "3".
std::wstring colorName(const ZcCmColor& c)
{
    if (c.isByLayer())
        return L"BYLAYER";
    if (c.isByBlock())
        return L"BYBLOCK";
    if (c.isByColor())
        return hostFormat(L"%d,%d,%d", (int)c.red(), (int)c.green(), (int)c.blue());
    return std::to_wstring(c.colorIndex());
}

std::wstring xyz(const ZcGePoint3d& p)
{
    return hostFormat(L"X=%s  Y=%s  Z=%s", formatLinear(p.x), formatLinear(p.y), formatLinear(p.z));
}

// Angles go through the same formatting as lengths, so they follow the same number settings. Half
// of pi comes out as 90.
std::wstring degrees(double radians)
{
    return formatLinear(radians * 180.0 / M_PI);
}

// Writes one entity at a time to the user interface: entity() prints the heading and colour,
// geometry() the part that depends on the type, and xdata() the extended data last. The interface
// is held by reference, so it must outlive the Lister.
class Lister {
public:
    explicit Lister(UserInterface& ui) : mUi(ui) {}
    // The line break comes first, so each text starts on a fresh line and the output ends without
    // a break. The four spaces set it under the entity's heading.
    void line(const std::wstring& text) { mUi.print(L"\n    " + text); }

    void entity(const ZcDbEntity& e)
    {
        std::wstring type = e.isA()->dxfName();
        // A proxy is listed under the DXF name of the object it stands for, as its own class name
        // would tell the user nothing about the entity.
        if (const ZcDbProxyEntity* p = ZcDbProxyEntity::cast(&e))
            type = p->originalDxfName();
        mUi.print(
            hostFormat(L"\n%s  Handle: %s  Layer: \"%s\"", type, e.handle().text(), e.layerName()));
        line(hostFormat(L"Color: %s  Linetype: %s", colorName(e.color()), e.linetypeName()));
        geometry(e);
        xdata(e);
    }

private:
    // Adds length and area for what is a curve and does nothing for the rest. A value the curve
    // cannot give is left out without a message, so a missing line means it was not available.
    void curveLength(const ZcDbEntity& e)
    {
        if (const ZcDbCurve* c = ZcDbCurve::cast(&e)) {
            double len = 0;
            if (c->getLength(len) == Zcad::eOk)
                line(L"Length: " + formatLinear(len));
            double area = 0;
            // The closed test comes first: an open curve is not asked for its area at all.
            if (c->isClosed() && c->getArea(area) == Zcad::eOk)
                line(L"Area: " + formatLinear(area));
        }
    }

    // The argument must be a 2D vertex or a 3D polyline vertex. What fails the first cast is taken
    // for the second without a check, so another kind of entity must not be passed in.
    std::wstring vertexText(const ZcDbEntity* v)
    {
        if (const ZcDb2dVertex* v2 = ZcDb2dVertex::cast(v))
            return xyz(v2->position()) +
                   (v2->bulge() != 0 ? L"  bulge: " + formatLinear(v2->bulge()) : std::wstring());
        return xyz(static_cast<const ZcDb3dPolylineVertex*>(v)->position());
    }

    // Turns the two polyline classes' own type numbers into one index for the table of names. The
    // 2D number is used as it is; the 3D one is moved up by one, since a 3D polyline has no curve
    // fit. A 3D type of value 1 becomes 2, the quadratic name.
    static std::wstring fitName(const ZcDbPolylineBase& p)
    {
        int kind = 0; // 1 curves, 2 quadratic, 3 cubic
        if (const ZcDb2dPolyline* p2 = ZcDb2dPolyline::cast(&p))
            kind = int(p2->polyType());
        else if (const ZcDb3dPolyline* p3 = ZcDb3dPolyline::cast(&p))
            kind = p3->polyType() == ZcDb::k3dSimplePoly ? 0 : int(p3->polyType()) + 1;
        // One entry for each kind from 0 to 3. A new kind needs its name added here, as the index
        // is not checked.
        const wchar_t* names[] = {L"", L"  curve fit", L"  quadratic spline fit",
                                  L"  cubic spline fit"};
        return names[kind];
    }

    // The casts are tried from the top and the first that fits wins. A cast also accepts derived
    // classes, so a new branch for a derived type must stand before the branch of its base.
    void geometry(const ZcDbEntity& e)
    {
        if (const ZcDbPoint* e1 = ZcDbPoint::cast(&e)) {
            line(L"at point: " + xyz(e1->position()));
        } else if (const ZcDbLine* e2 = ZcDbLine::cast(&e)) {
            line(L"from point: " + xyz(e2->startPoint()));
            line(L"to point:   " + xyz(e2->endPoint()));
            ZcGeVector3d d = e2->endPoint() - e2->startPoint();
            // atan2 gives an angle from minus pi to pi; a full turn is added to the negative ones
            // so the listing stays within 0 to 360. A line from 0,0 to 0,-5 gives -90, shown as
            // 270. Z plays no part.
            double a = std::atan2(d.y, d.x);
            line(L"Angle in XY plane: " + degrees(a < 0 ? a + 2 * M_PI : a));
            curveLength(e);
        } else if (const ZcDbCircle* e3 = ZcDbCircle::cast(&e)) {
            line(L"center point: " + xyz(e3->center()));
            line(L"radius: " + formatLinear(e3->radius()));
            curveLength(e);
        } else if (const ZcDbArc* e4 = ZcDbArc::cast(&e)) {
            line(L"center point: " + xyz(e4->center()));
            line(L"radius: " + formatLinear(e4->radius()));
            line(L"start angle: " + degrees(e4->startAngle()) + L"  end angle: " +
                 degrees(e4->endAngle()));
            curveLength(e);
        } else if (const ZcDbEllipse* e5 = ZcDbEllipse::cast(&e)) {
            // The major axis is a vector from the center, not a place in the drawing. It is put
            // into a point just so that xyz() can print it.
            ZcGeVector3d m = e5->majorAxis();
            line(L"center point: " + xyz(e5->center()));
            line(L"major axis: " + xyz(ZcGePoint3d(m.x, m.y, m.z)) + L"  radius ratio: " +
                 formatLinear(e5->radiusRatio()));
            curveLength(e);
        } else if (const ZcDbPolyline* e6 = ZcDbPolyline::cast(&e)) {
            line(std::wstring(e6->isClosed() ? L"Closed" : L"Open") + L"  elevation: " +
                 formatLinear(e6->elevation()));
            unsigned i = 0;
            for (unsigned k = 0; k < e6->numVerts(); ++k) {
                const ZcDbPolyline::Vertex v = e6->vertexAt(k);
                std::wstring t = hostFormat(L"vertex %u: X=%s  Y=%s", i++, formatLinear(v.pt.x),
                                            formatLinear(v.pt.y));
                // Bulge and widths are listed where they are not zero, so a straight segment
                // without width shows its coordinates alone. A bulge is the tangent of a quarter
                // of the arc's angle: 1 is a half circle, and the sign gives its direction.
                if (v.bulge != 0)
                    t += L"  bulge: " + formatLinear(v.bulge);
                if (v.startWidth != 0 || v.endWidth != 0)
                    t += L"  widths: " + formatLinear(v.startWidth) + L" " +
                         formatLinear(v.endWidth);
                line(t);
            }
            curveLength(e);
        } else if (const ZcDbPolylineBase* e7 = ZcDbPolylineBase::cast(&e)) {
            line(std::wstring(e7->isClosed() ? L"Closed" : L"Open") + fitName(*e7));
            // The vertices of the curve shown, then the frame a spline fit
            // was made from.
            int i = 0;
            for (ZcDbEntity* v : e7->shownVertices())
                line(hostFormat(L"vertex %d: ", i++) + vertexText(v));
            // The frame vertices get a count of their own from 0. vertexObjects() may also hold
            // erased vertices and those of the shown curve, hence both tests.
            i = 0;
            for (ZcDbEntity* v : e7->vertexObjects())
                if (!v->isErased() && ZcDbPolylineBase::isFrameVertex(v))
                    line(hostFormat(L"frame vertex %d: ", i++) + vertexText(v));
            curveLength(e);
        } else if (const ZcDbText* e8 = ZcDbText::cast(&e)) {
            line(L"text: \"" + std::wstring(e8->textStringConst()) + L"\"");
            line(L"position: " + xyz(e8->position()));
            // The alignment point is listed when the justification is not the default one;
            // otherwise the position above already places the text. The two modes are shown as
            // their bare numbers.
            if (!e8->isDefaultAlignment())
                line(L"alignment point: " + xyz(e8->alignmentPoint()) +
                     hostFormat(L"  justification: %d,%d", (int)e8->horizontalMode(),
                                (int)e8->verticalMode()));
            line(L"height: " + formatLinear(e8->height()) + L"  rotation: " +
                 degrees(e8->rotation()) + L"  style: \"" + recordName(e8->textStyle()) + L"\"");
        } else if (const ZcDbMText* e9 = ZcDbMText::cast(&e)) {
            line(L"contents: \"" + std::wstring(e9->contentsConst()) + L"\"");
            line(L"location: " + xyz(e9->location()) + L"  height: " +
                 formatLinear(e9->textHeight()));
        } else if (const ZcDbBlockReference* e10 = ZcDbBlockReference::cast(&e)) {
            ZcGeScale3d s = e10->scaleFactors();
            line(L"block: \"" + recordName(e10->blockTableRecord()) + L"\"  at point: " +
                 xyz(e10->position()));
            line(L"scale: " + formatLinear(s.sx) + L" " + formatLinear(s.sy) + L" " +
                 formatLinear(s.sz) + L"  rotation: " + degrees(e10->rotation()));
        } else if (const ZcDbHatch* e11 = ZcDbHatch::cast(&e)) {
            double area = 0;
            line(L"pattern: " + std::wstring(e11->patternName()) +
                 hostFormat(L"  loops: %d", e11->numLoops()));
            // The hatch's area is asked for here directly, not through curveLength(), and its line
            // is left out when the call fails.
            if (e11->getArea(area) == Zcad::eOk)
                line(L"Area: " + formatLinear(area));
        } else if (const ZcDbFace* e12 = ZcDbFace::cast(&e)) {
            // All four corners are printed, numbered from 0 to 3; a triangular face shows as two
            // equal corners.
            for (std::uint16_t i = 0; i < 4; ++i) {
                ZcGePoint3d p;
                e12->getVertexAt(i, p);
                line(hostFormat(L"corner %d: ", (int)i) + xyz(p));
            }
        } else if (const ZcDbSolid* e13 = ZcDbSolid::cast(&e)) {
            // The corners keep the solid's own order, in which the outline runs 0, 1, 3, 2 and not
            // straight round.
            for (std::uint16_t i = 0; i < 4; ++i) {
                ZcGePoint3d p;
                e13->getPointAt(i, p);
                line(hostFormat(L"corner %d: ", (int)i) + xyz(p));
            }
        } else {
            // Other types get just their bounding box, or no geometry line when they cannot give
            // one.
            ZcDbExtents ext;
            if (e.getGeomExtents(ext) == Zcad::eOk)
                line(L"extents: " + xyz(ext.minPoint()) + L" to " + xyz(ext.maxPoint()));
        }
    }

    // Prints the whole extended data: the null argument asks for the data of every application.
    // The chain belongs to this method, which must release it after the loop.
    void xdata(const ZcDbEntity& e)
    {
        resbuf* chain = e.xData(nullptr);
        for (resbuf* rb = chain; rb; rb = rb->rbnext) {
            int code = rb->restype;
            // Code 1001 holds an application's name and starts its group. It becomes a heading,
            // and the values after it are indented further until the next one.
            if (code == 1001) {
                line(hostFormat(L"Extended data of \"%s\":",
                                rb->resval.rstring ? rb->resval.rstring : L""));
                continue;
            }
            std::wstring v;
            // resval is a union, so the kind of the code must pick the member to read; another
            // member would give a meaningless value. A kind not handled here leaves the text empty
            // and the line shows the code alone.
            switch (rbKindOf(code)) {
            case RbKind::String:
                v = rb->resval.rstring ? rb->resval.rstring : L"";
                break;
            case RbKind::Real:
                v = formatLinear(rb->resval.rreal);
                break;
            case RbKind::Point:
                v = xyz(
                    ZcGePoint3d(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]));
                break;
            case RbKind::Int16:
                v = std::to_wstring(rb->resval.rint);
                break;
            case RbKind::Int32:
                v = std::to_wstring(rb->resval.rlong);
                break;
            case RbKind::Binary:
                // Each byte becomes two hex digits, so 0A and FF give "0AFF". The cast to unsigned
                // char comes first because a negative char would otherwise widen to FFFFFFFF.
                for (int k = 0; k < rb->resval.rbinary.clen; ++k)
                    v += hostFormat(L"%02X", (unsigned)(unsigned char)rb->resval.rbinary.buf[k]);
                break;
            default:
                break;
            }
            line(hostFormat(L"    %d %s", code, v));
        }
        zcutRelRb(chain);
    }

    UserInterface& mUi;
};

} // namespace

// Lists the selected entities in the order of the selection. One that cannot be opened for reading
// is passed over, and the rest are still listed.
void cmdList()
{
    std::vector<ZcDbObjectId> ids;
    if (!selectObjects(ids))
        return;
    Lister lister(app().ui());
    for (const ZcDbObjectId& id : ids) {
        Opened<ZcDbEntity> e(id, ZcDb::kForRead);
        if (e)
            lister.entity(*e);
    }
}

// ---------------------------------------------------------------------------
void cmdSetvar()
{
    UserInterface& ui = app().ui();
    // The prompt comes back only after "?". An empty name ends the command quietly, and another
    // name is handed to editSysVar() once.
    for (;;) {
        std::wstring name;
        if (askString(L"\nEnter variable name or [?]: ", name) != RTNORM) {
            printCancel();
            return;
        }
        name = trimmed(name);
        if (name.empty())
            return;
        if (name == L"?") {
            for (const std::wstring& n : sysVarNames()) {
                SysValue v;
                // A variable that cannot be read is left out of the list. Names are padded to 12
                // columns so the values line up; a longer name pushes its value right.
                if (getSysVar(editor(), n, v))
                    ui.print(hostFormat(L"\n%-12s %s%s", n, formatSysValue(v),
                                        sysVarReadOnly(n) ? L"  (read only)" : L""));
            }
            continue;
        }
        editSysVar(app(), name);
        return;
    }
}

void cmdCommands()
{
    UserInterface& ui = app().ui();
    // The caller owns the iterator the command stack hands out, so it is kept in a unique_ptr and
    // freed at the end.
    std::unique_ptr<ZcEdCommandIterator> it(zcedRegCmds->iterator());
    for (; !it->done(); it->next()) {
        const ZcEdCommand* c = it->command();
        ui.print(hostFormat(L"\n%s: %s (%s)", it->commandGroup(), c->localName(), c->globalName()));
    }
}

namespace {

void listModules()
{
    UserInterface& ui = app().ui();
    std::vector<ModuleInfo> mods = app().modules();
    if (mods.empty())
        ui.print(L"\nNo modules are loaded.");
    for (const ModuleInfo& m : mods)
        ui.print(hostFormat(L"\n%s  %s%s", m.name, m.path, m.unloadable ? L"" : L"  (locked)"));
}

// Shared by loading and unloading, which differ in the prompt and the last step. An empty name
// ends it without a message.
void loadPrompted(bool load)
{
    std::wstring name;
    if (askString(load ? L"\nEnter the module file name: " : L"\nEnter the module to unload: ",
                  name) != RTNORM) {
        printCancel();
        return;
    }
    name = trimmed(name);
    // Quotes let a name with spaces be typed or pasted: "my tool" loses its outer pair. The length
    // test keeps a lone quote from counting as both ends, where size minus 2 would wrap round.
    if (name.size() >= 2 && name.front() == L'"' && name.back() == L'"')
        name = name.substr(1, name.size() - 2);
    if (name.empty())
        return;
    // Nothing is printed here after loading, whatever the result; unloading is confirmed when it
    // succeeds.
    if (load)
        app().loadModule(name);
    else if (app().unloadModule(name))
        app().ui().print(hostFormat(L"\nModule \"%s\" unloaded.", name));
}

} // namespace

void cmdZrx()
{
    std::wstring kw;
    // RSG_NONULL makes the prompt refuse a bare Enter, so there is no default option to handle.
    // After a normal answer that is not "?", the keyword is Load or Unload.
    int rc = askKeyword(L"\nEnter an option [?/Load/Unload]: ", L"? Load Unload", kw, RSG_NONULL);
    if (rc == RTCAN)
        printCancel();
    if (rc != RTNORM)
        return;
    if (kw == L"?")
        listModules();
    else
        loadPrompted(kw == L"Load");
}

void cmdZrxLoad()
{
    loadPrompted(true);
}
void cmdZrxUnload()
{
    loadPrompted(false);
}

} // namespace host
