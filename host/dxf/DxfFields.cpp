// DxfFields.cpp - the field table of every object type the host knows, in
// file order. Read and write both walk these functions (see DxfIo.h); each
// is the fields column of its type's row (ObjectTypes.cpp).
#include "DxfFields.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {
// For a field whose setter takes the value as it comes: the local starts as the object's own
// value, goes through io, and is set back only when reading. The do/while makes it one statement,
// so it can stand after an if.
#define GETSET(io, code, KIND, obj, get, set)                                                      \
    do {                                                                                           \
        auto v_ = (obj)->get();                                                                    \
        io.KIND(code, v_);                                                                         \
        if (io.reading())                                                                          \
            (obj)->set(v_);                                                                        \
    } while (0)

// The groups that TEXT, ATTRIB and ATTDEF share; attrib is false for plain text. Values are copied
// from the object, passed through io and set in one block at the end, so that a setter that
// depends on another runs in a known order.
void textFields(ZcDbText* t, Io& io, bool attrib)
{
    io.subclass("AcDbText");
    double th = t->thickness();
    // The Opt calls are given the default of the group: a thickness of 0 need not be written, and
    // a file without the group means 0.
    io.realOpt(39, th, 0.0);
    ZcGePoint3d p = t->position();
    io.point(10, p);
    double h = t->height();
    io.real(40, h);
    std::wstring s = t->textStringConst();
    io.str(1, s);
    double rot = t->rotation();
    io.angleOpt(50, rot, 0.0);
    double wf = t->widthFactor();
    io.realOpt(41, wf, 1.0);
    double ob = t->oblique();
    io.angleOpt(51, ob, 0.0);
    ZcDbObjectId style = t->textStyle();
    // A null table is passed when io has no database; the style may then stay null, and a null
    // style is not set below.
    io.name(7, style, io.db() ? io.db()->textStyleTable : ZcDbObjectId(), L"Standard");
    int gen = t->generationFlags();
    io.i16Opt(71, gen, 0);
    int hm = t->horizontalMode();
    io.i16Opt(72, hm, 0);
    io.checkRange(72, hm, 0, 5);
    ZcGePoint3d a = t->alignmentPoint();
    // Group 11 is written only for a text that is not at the default alignment; a file without it
    // falls back on the insertion point, below.
    if (io.reading() || !t->isDefaultAlignment())
        io.point(11, a);
    ZcGeVector3d n = t->normal();
    io.normal(n);
    int vm = t->verticalMode();
    if (!attrib) {
        // Plain text has its vertical mode under a second marker of the same name. For attributes
        // vm is left alone here, and attributeTail takes it from group 74.
        io.subclass("AcDbText");
        io.i16Opt(73, vm, 0);
        io.checkRange(73, vm, 0, 3);
    }
    if (io.reading()) {
        t->setThickness(th);
        t->setTextString(s.c_str());
        // A height not above 0 is not set: the text keeps the one it had. The width factor is
        // treated alike.
        if (h > 0)
            t->setHeight(h);
        t->setRotation(rot);
        if (wf > 0)
            t->setWidthFactor(wf);
        t->setOblique(ob);
        if (!style.isNull())
            t->setTextStyle(style);
        t->setGenerationFlags(std::int16_t(gen));
        // The modes go in before the alignment point is chosen, because isDefaultAlignment() below
        // depends on them. With no group 11 and a default alignment the point becomes the
        // insertion point; otherwise a is used.
        t->setHorizontalMode(ZcDb::TextHorzMode(hm));
        t->setVerticalMode(ZcDb::TextVertMode(vm));
        t->setPosition(p);
        t->setAlignmentPoint(io.find(11) >= 0 || !t->isDefaultAlignment() ? a : p);
        DxfReader::setNormal(*t, n);
    }
    // Writing, the attribute's marker goes out here so that the groups of attributeTail fall under
    // it; reading, attributeTail enters that subclass itself.
    if (attrib) {
        // The vertical mode of attributes follows their own subclass (74).
        if (!io.reading())
            io.subclass(ZcDbAttribute::cast(t) ? "AcDbAttribute" : "AcDbAttributeDefinition");
    }
    (void)vm;
}

// The groups after the text part of an attribute or an attribute definition. t must be one of the
// two: where the first cast gives null, def is used without a test.
void attributeTail(ZcDbText* t, Io& io)
{
    auto* att = ZcDbAttribute::cast(t);
    auto* def = ZcDbAttributeDefinition::cast(t);
    if (io.reading())
        io.subclass(att ? "AcDbAttribute" : "AcDbAttributeDefinition");
    // Written as 0; the number read is taken and not kept.
    int ver = 0;
    io.i16(280, ver);
    std::wstring prompt = def ? def->promptConst() : L"";
    if (def)
        io.str(3, prompt);
    std::wstring tag = att ? att->tagConst() : def->tagConst();
    io.str(2, tag);
    int flags = att ? att->attributeFlags() : def->attributeFlags();
    io.i16(70, flags);
    int vm = t->verticalMode();
    io.i16Opt(74, vm, 0);
    // The mode becomes an enum below by a plain cast, so its range is checked first.
    io.checkRange(74, vm, 0, 3);
    if (io.reading()) {
        if (att) {
            att->setTag(tag.c_str());
            att->setAttributeFlags(std::int16_t(flags));
        } else {
            def->setTag(tag.c_str());
            def->setPrompt(prompt.c_str());
            def->setAttributeFlags(std::int16_t(flags));
        }
        t->setVerticalMode(ZcDb::TextVertMode(vm));
    }
}

} // namespace

// The values of the whole polyline come first, then the vertices in file order. A group 10 with
// its 20 begins a vertex, and the 40, 41, 42 and 91 after it change that vertex; in the end there
// must be as many vertices as group 90 said.
void lwpolyFields(ZcDbPolyline* pl, Io& io)
{
    io.subclass("AcDbPolyline");
    // Stays true when reading. When writing, a polyline without one width for all gets no group
    // 43, and each vertex carries its own 40 and 41 instead.
    bool constant = true;
    double cw = 0;
    if (!io.reading())
        constant = pl->getConstantWidth(cw) == Zcad::eOk;
    long long n = pl->numVerts();
    io.i32(90, n);
    // A closed polyline with linetype generation gives 1 + 128 = 129.
    int flags = (pl->isClosed() ? 1 : 0) | (pl->hasPlinegen() ? 128 : 0);
    io.i16(70, flags);
    if (io.reading() || constant)
        io.real(43, cw);
    double elev = pl->elevation(), th = pl->thickness();
    io.realOpt(38, elev, 0.0);
    io.realOpt(39, th, 0.0);
    if (!io.reading()) {
        for (unsigned k = 0; k < pl->numVerts(); ++k) {
            const ZcDbPolyline::Vertex v = pl->vertexAt(k);
            // The 2 asks for x and y alone: the height of all vertices is in group 38.
            io.sink()->point(10, {v.pt.x, v.pt.y, 0}, 2);
            if (v.id)
                io.sink()->i32(91, v.id);
            if (!constant) {
                io.sink()->real(40, v.startWidth);
                io.sink()->real(41, v.endWidth);
            }
            if (v.bulge != 0.0)
                io.sink()->real(42, v.bulge);
        }
    } else {
        // Tested before room is reserved, so that a count of a million in an entity of fifty
        // groups fails here and not in the allocation. The bound is loose, as a vertex takes at
        // least two groups; the exact test follows the loop.
        if (n < 0 || std::size_t(n) > io.end() - io.begin())
            io.fail(io.begin(),
                    "vertex count " + std::to_string(n) + " exceeds the groups present");
        pl->setClosed(flags & 1);
        pl->setPlinegen(flags & 128);
        pl->setElevation(elev);
        pl->setThickness(th);
        if (cw > 0)
            pl->setConstantWidth(cw);
        pl->reserveVertices(unsigned(n));
        for (std::size_t i = io.begin(); i < io.end(); ++i) {
            int c = io.at(i).code;
            if (c == 10) {
                io.take(i);
                if (i + 1 >= io.end() || io.at(i + 1).code != 20)
                    io.fail(i, "vertex without its y");
                io.take(i + 1);
                // The common width is the first value of both ends; a 40 or 41 after the vertex
                // replaces it. The step of i afterwards passes over the y.
                pl->addVertexAt(pl->numVerts(), {io.realAt(i), io.realAt(i + 1)}, 0, cw, cw);
                ++i;
            } else if (pl->numVerts() > 0 && (c == 40 || c == 41 || c == 42 || c == 91)) {
                // Reached only once a vertex exists; one of these codes before the first vertex
                // has nothing to change and is left untaken.
                io.take(i);
                unsigned k = pl->numVerts() - 1;
                double s, e;
                // The setter takes both widths, so the other one is read back first: a 40 and a 41
                // may come in either order.
                pl->getWidthsAt(k, s, e);
                if (c == 40)
                    pl->setWidthsAt(k, io.realAt(i), e);
                else if (c == 41)
                    pl->setWidthsAt(k, s, io.realAt(i));
                else if (c == 42)
                    pl->setBulgeAt(k, io.realAt(i));
                else
                    pl->setVertexIdentifierAt(k, std::int32_t(io.intAt(i)));
            }
        }
        if (pl->numVerts() != unsigned(n))
            io.fail(io.begin(),
                    "vertex count " + std::to_string(n) + " does not match the vertices present");
    }
    ZcGeVector3d nrm = pl->normal();
    io.normal(nrm);
    if (io.reading())
        DxfReader::setNormal(*pl, nrm);
}

// Group 10 is the elevation, a boundary vertex or a seed point according to where it stands, so
// the order of the steps matters: the elevation is taken first, then the loops with a cursor, and
// the pairs of 10 and 20 left at the end are the seeds.
void hatchFields(ZcDbHatch* h, Io& io)
{
    io.subclass("AcDbHatch");
    ZcGePoint3d elev(0, 0, h->elevation());
    io.point(10, elev);
    ZcGeVector3d n = h->normal();
    // io passes points, so the normal travels as one and is made a vector again when it is set.
    ZcGePoint3d np(n.x, n.y, n.z);
    io.point(210, np);
    std::wstring pat = h->patternName();
    io.str(2, pat);
    int solid = h->isSolidFill() ? 1 : 0, assoc = h->associative() ? 1 : 0;
    io.i16(70, solid);
    io.i16(71, assoc);
    long long nloops = h->numLoops();
    io.i32(91, nloops);
    std::vector<ZcDbHatch::Loop> loops;
    std::size_t cursor = io.begin();
    // Finds the next unused group of the code from the cursor on, takes it and leaves the cursor
    // just after it. An unused 92 or 75 that was not asked for stops the search: a loop without
    // its 73 fails at the next loop's 92 rather than use that loop's 73.
    auto next = [&](int code) -> std::size_t {
        while (cursor < io.end() && (io.used(cursor) || io.at(cursor).code != code)) {
            if (!io.used(cursor) && (io.at(cursor).code == 92 || io.at(cursor).code == 75))
                break;
            ++cursor;
        }
        if (cursor >= io.end() || io.at(cursor).code != code)
            io.fail(cursor < io.end() ? cursor : io.begin(),
                    "hatch boundary group " + std::to_string(code) + " missing");
        io.take(cursor);
        return cursor++;
    };
    if (!io.reading()) {
        for (const auto& l : h->loops()) {
            Sink* s = io.sink();
            // The loops held here are lists of vertices, so the polyline bit is set whatever the
            // type has. The groups go out in the order in which the reading side asks next() for
            // them.
            s->i32(92, l.type | ZcDbHatch::kPolyline);
            bool bul = !l.bulges.empty();
            s->i16(72, bul ? 1 : 0);
            s->i16(73, l.closed ? 1 : 0);
            s->i32(93, long(l.vertices.size()));
            for (std::size_t k = 0; k < l.vertices.size(); ++k) {
                s->point(10, {l.vertices[k].x, l.vertices[k].y, 0}, 2);
                if (bul)
                    s->real(42, l.bulges[k]);
            }
            // The boundary objects that are still there, in this drawing.
            std::vector<std::uint64_t> sources;
            // Gathered before one is written, since the count in 97 stands ahead of the handles
            // and must agree with them.
            for (const ZcDbObjectId& id : l.sources)
                if (id.slot() && id.slot()->obj && !id.slot()->erased &&
                    (!io.db() || id.slot()->db == io.db()->self))
                    sources.push_back(id.handle().value());
            s->i32(97, long(sources.size()));
            for (std::uint64_t handle : sources)
                s->handle(330, handle);
        }
    } else {
        // A loop takes several groups, so a count above the number of groups present cannot be
        // true; it is refused before the loop starts.
        if (nloops < 0 || std::size_t(nloops) > io.end() - io.begin())
            io.fail(io.begin(),
                    "loop count " + std::to_string(nloops) + " exceeds the groups present");
        for (long long li = 0; li < nloops; ++li) {
            ZcDbHatch::Loop l;
            l.type = std::int32_t(io.intAt(next(92)));
            // next() leaves the cursor one past the group it took, so cursor - 1 places the error
            // at the 92 itself. The tests of the counts below do the same.
            if (!(l.type & ZcDbHatch::kPolyline))
                io.fail(cursor - 1,
                        "hatch boundary of edges is not supported; only polyline loops");
            bool bul = io.intAt(next(72)) != 0;
            l.closed = io.intAt(next(73)) != 0;
            long long nv = io.intAt(next(93));
            if (nv < 0 || std::size_t(nv) > io.end() - cursor)
                io.fail(cursor - 1,
                        "vertex count " + std::to_string(nv) + " exceeds the groups present");
            for (long long k = 0; k < nv; ++k) {
                // Two declarations and not two arguments of one call: the order in which arguments
                // are worked out is not fixed, and the y must be looked for after the x.
                std::size_t x = next(10), y = next(20);
                l.vertices.emplace_back(io.realAt(x), io.realAt(y));
                // With the flag of group 72 set, each vertex must have its 42, so bulges is either
                // empty or as long as vertices, which is what the writing side relies on.
                if (bul)
                    l.bulges.push_back(io.realAt(next(42)));
            }
            long long nsrc = io.intAt(next(97));
            if (nsrc < 0 || std::size_t(nsrc) > io.end() - cursor)
                io.fail(cursor - 1, "boundary object count " + std::to_string(nsrc) +
                                        " exceeds the groups present");
            // Handle 0 is skipped. A source is held by its slot, and a slot may have no object;
            // the writing side leaves such a one out.
            for (long long k = 0; k < nsrc; ++k)
                if (std::uint64_t source = io.handleAt(next(330)))
                    l.sources.emplace_back(io.db()->slotForHandle(source, true));
            loops.push_back(std::move(l));
        }
    }
    int style = h->hatchStyle(), ptype = h->patternType();
    io.i16(75, style);
    io.i16(76, ptype);
    io.checkRange(75, style, 0, 2);
    io.checkRange(76, ptype, 0, 2);
    double pangle = h->patternAngle(), pscale = h->patternScale();
    int pdouble = h->patternDouble() ? 1 : 0;
    std::vector<ZcDbHatch::PatternLine> lines = h->patternLines();
    // Reading goes by what the file has, writing by the fill: a solid hatch gets no pattern
    // groups.
    if (io.reading() ? io.find(52) >= 0 || io.find(78) >= 0 : !h->isSolidFill()) {
        io.angle(52, pangle);
        io.real(41, pscale);
        io.i16(77, pdouble);
        long long nl = long(lines.size());
        io.i32(78, nl);
        if (!io.reading()) {
            Sink* s = io.sink();
            for (const auto& pl : lines) {
                // The angle of a pattern line is in radians in the hatch and in degrees in the
                // file; the reading side turns it back.
                s->real(53, stableDegrees(pl.angle));
                s->real(43, pl.base.x);
                s->real(44, pl.base.y);
                s->real(45, pl.offset.x);
                s->real(46, pl.offset.y);
                s->i16(79, int(pl.dashes.size()));
                for (double d : pl.dashes)
                    s->real(49, d);
            }
        } else {
            if (nl < 0 || std::size_t(nl) > io.end() - io.begin())
                io.fail(io.begin(), "pattern line count exceeds the groups present");
            lines.clear();
            // Starts again from the first group. The 92s of the loops and the 75 have been read by
            // now, so they no longer stop next().
            cursor = io.begin();
            for (long long k = 0; k < nl; ++k) {
                ZcDbHatch::PatternLine pl;
                pl.angle = stableRadians(io.realAt(next(53)));
                pl.base.x = io.realAt(next(43));
                pl.base.y = io.realAt(next(44));
                pl.offset.x = io.realAt(next(45));
                pl.offset.y = io.realAt(next(46));
                long long nd = io.intAt(next(79));
                // At most 64 dashes: a count of 65 fails before a dash is read.
                if (nd < 0 || nd > 64)
                    io.fail(cursor - 1, "dash count out of range");
                for (long long d = 0; d < nd; ++d)
                    pl.dashes.push_back(io.realAt(next(49)));
                lines.push_back(pl);
            }
        }
    }
    // The count is written from the list but not relied on when reading: the seeds are the point
    // pairs left at the end, however many they are.
    long long nseeds = long(h->seedPoints().size());
    io.i32(98, nseeds);
    std::vector<ZcGePoint2d> seeds = h->seedPoints();
    if (!io.reading()) {
        for (const auto& p : seeds)
            io.sink()->point(10, {p.x, p.y, 0}, 2);
    }
    if (io.reading()) {
        DxfReader::setNormal(*h, {np.x, np.y, np.z});
        h->setElevation(elev.z);
        h->setHatchStyle(ZcDbHatch::HatchStyle(style));
        h->setAssociative(assoc != 0);
        h->setPatternAngle(pangle);
        if (pscale > 0)
            h->setPatternScale(pscale);
        h->setPatternDouble(pdouble != 0);
        h->setLoopsRaw(std::move(loops));
        // Any pattern name stays, with the lines the file gives it: a
        // pattern the host does not know is not a solid fill.
        h->setPatternAsRead(ZcDbHatch::HatchPatternType(ptype), pat.empty() ? L"SOLID" : pat,
                            std::move(lines));
        // Runs last, when the elevation and the loop vertices are taken. If 98 says 1 and two
        // pairs of 10 and 20 are left, both become seeds; a 10 without a 20 right after it stays
        // untaken.
        for (std::size_t i = io.begin(); i < io.end(); ++i)
            if (!io.used(i) && io.at(i).code == 10 && i + 1 < io.end() && io.at(i + 1).code == 20) {
                io.take(i);
                io.take(i + 1);
                h->appendSeedPoint({io.realAt(i), io.realAt(i + 1)});
            }
    }
}

// The groups that entities of every type share. io must have a database, whose tables are used
// here without a test. The caller decides on paper: the 67 read from the file changes nothing
// here.
void entityCommon(ZcDbEntity* e, Io& io, bool paper)
{
    io.subclass("AcDbEntity");
    int space = paper ? 1 : 0;
    if (io.reading() || paper)
        io.i16(67, space); // the reader puts the entity in its space before this

    DatabaseImpl* d = io.db();
    ZcDbObjectId layer = e->layerId();
    // Some writers (dxflib) put the common groups after the type's own
    // marker; every program reads them from there, and so does this one
    // rather than leave the entity on layer 0, in the layer's colour and
    // linetype, and a linetype it names unknown to a copy into another
    // drawing. No type's own groups use these codes.
    long moved = -1;
    if (io.reading() && io.find(8) < 0) {
        moved = io.findLastOfAll(8);
        io.nameAt(moved, layer, d->layerTable, L"0");
    } else {
        io.name(8, layer, d->layerTable, L"0");
    }
    // Runs field in the section that holds its group. With the layer or this code in the
    // AcDbEntity section, that is the current one; otherwise the section of the layer found
    // elsewhere is entered for this one field and then left again. A 62 beside an 8 under AcDbLine
    // is thus read from there.
    auto common = [&io, moved](int code, auto&& field) {
        if (moved < 0 || io.find(code) >= 0) {
            field();
            return;
        }
        const auto entity = io.enterSectionOf(std::size_t(moved));
        field();
        io.restoreSection(entity);
    };
    ZcDbObjectId lt = e->linetypeId();
    if (io.reading() || (lt != d->byLayer && !lt.isNull()))
        common(6, [&] { io.name(6, lt, d->linetypeTable, L"ByLayer"); });
    ZcCmColor c = e->color();
    // A true colour given without an index is written so: an index made up
    // for it would show in programs that read only indices.
    int aci = c.isByColor() && !c.hasIndexBeside() ? 256 : c.colorIndex();
    // 256, by layer, is the default of the group, so an entity in its layer's colour needs no 62.
    common(62, [&] { io.i16Opt(62, aci, 256); });
    // -1 means no true colour; otherwise red, green and blue have a byte each, red the highest:
    // 16711680 is 255, 0, 0.
    long long rgb = c.isByColor() ? static_cast<long long>(c.rgb()) : -1LL;
    common(420, [&] {
        if (io.reading() ? io.find(420) >= 0 : rgb >= 0)
            io.i32(420, rgb);
    });
    int lw = e->lineWeight();
    common(370, [&] { io.i16Opt(370, lw, -1); });
    double lts = e->linetypeScale();
    common(48, [&] { io.realOpt(48, lts, 1.0); });
    int invisible = e->visibility() == ZcDb::kInvisible ? 1 : 0;
    common(60, [&] { io.i16Opt(60, invisible, 0); });
    if (io.reading()) {
        // Marks the entity as open for writing before its setters are called; the mode is not put
        // back here.
        UndoAccess::setOpenMode(*e, ZcDb::kForWrite);
        // An entity is not left without a layer or a linetype: a null one becomes layer 0 or
        // ByLayer.
        if (!layer.isNull())
            e->setLayer(layer);
        else
            e->setLayer(d->layerZero);
        e->setLinetype(lt.isNull() ? d->byLayer : lt);
        // An index outside 0 to 256, such as 300 or -3, becomes 256 before the cast to an unsigned
        // 16-bit number could turn it into another colour.
        if (aci < 0 || aci > 256)
            aci = 256;
        e->setColorIndex(std::uint16_t(aci));
        // A true colour replaces the plain index set just above; the index goes into the same
        // colour first, and the RGB after it.
        if (rgb >= 0) {
            ZcCmColor tc;
            tc.setColorIndex(std::uint16_t(aci));
            tc.setRGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
            e->setColor(tc);
        }
        e->setLineWeight(ZcDb::LineWeight(lw));
        if (lts > 0)
            e->setLinetypeScale(lts);
        e->setVisibility(invisible ? ZcDb::kInvisible : ZcDb::kVisible);
    }
}

// The position is set as soon as it is read; the other values wait in locals until the groups have
// all been asked for.
void pointFields(ZcDbPoint* e, Io& io)
{
    io.subclass("AcDbPoint");
    GETSET(io, 10, point, e, position, setPosition);
    double t = e->thickness();
    io.realOpt(39, t, 0.0);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    double r = e->ecsRotation();
    io.angleOpt(50, r, 0.0);
    if (io.reading()) {
        e->setThickness(t);
        DxfReader::setNormal(*e, n);
        e->setEcsRotation(r);
    }
}

void lineFields(ZcDbLine* e, Io& io)
{
    io.subclass("AcDbLine");
    double t = e->thickness();
    io.realOpt(39, t, 0.0);
    GETSET(io, 10, point, e, startPoint, setStartPoint);
    GETSET(io, 11, point, e, endPoint, setEndPoint);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    if (io.reading()) {
        e->setThickness(t);
        DxfReader::setNormal(*e, n);
    }
}

// An arc has two subclasses: centre, radius and normal stand under the circle's marker, the angles
// under its own, so the second marker must be passed before 50 and 51 are asked for.
void arcFields(ZcDbArc* e, Io& io)
{
    io.subclass("AcDbCircle");
    double t = e->thickness();
    io.realOpt(39, t, 0.0);
    GETSET(io, 10, point, e, center, setCenter);
    double r = e->radius();
    io.real(40, r);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    io.subclass("AcDbArc");
    GETSET(io, 50, angle, e, startAngle, setStartAngle);
    GETSET(io, 51, angle, e, endAngle, setEndAngle);
    if (io.reading()) {
        e->setThickness(t);
        DxfReader::setNormal(*e, n);
        // A radius the setter refuses is stored all the same, so that the value of the file
        // reaches the builder's repair of radii instead of being lost.
        if (e->setRadius(r) != Zcad::eOk)
            DxfReader::setRadius(*e, r);
    }
}

// The first subclass of an arc, alone. A radius the setter refuses is stored as read here too.
void circleFields(ZcDbCircle* e, Io& io)
{
    io.subclass("AcDbCircle");
    double t = e->thickness();
    io.realOpt(39, t, 0.0);
    GETSET(io, 10, point, e, center, setCenter);
    double r = e->radius();
    io.real(40, r);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    if (io.reading()) {
        e->setThickness(t);
        DxfReader::setNormal(*e, n);
        if (e->setRadius(r) != Zcad::eOk)
            DxfReader::setRadius(*e, r);
    }
}

// An ellipse is checked as a whole: nothing is set until its groups are read, and then centre,
// normal, axis, ratio and both ends go in by one call, which may refuse them.
void ellipseFields(ZcDbEllipse* e, Io& io)
{
    io.subclass("AcDbEllipse");
    ZcGePoint3d c = e->center();
    io.point(10, c);
    ZcGeVector3d m = e->majorAxis();
    ZcGePoint3d mp(m.x, m.y, m.z);
    io.point(11, mp);
    ZcGeVector3d n = e->normal();
    ZcGePoint3d np(n.x, n.y, n.z);
    io.pointOpt(210, np, ZcGePoint3d(0, 0, 1));
    double ratio = e->radiusRatio(), s = e->startAngle(), en = e->endAngle();
    // Start and end are in radians in the file too, so they pass as plain reals and not through
    // io.angle.
    io.real(40, ratio);
    io.real(41, s);
    io.real(42, en);
    if (!io.reading())
        return;
    // A ratio above 1 or not above 0 is kept as read, for the reader to
    // repair and tell (DxfReadRepairs.cpp).
    const bool outside = !(ratio > 0 && ratio <= 1.0);
    // A ratio out of range is passed as 1.0, so that the axis and the normal are still tested, and
    // goes in by itself afterwards: 1.5 is first set as 1.0 and then stored as 1.5.
    if (e->set(c, {np.x, np.y, np.z}, {mp.x, mp.y, mp.z}, outside ? 1.0 : ratio, s, en) !=
        Zcad::eOk)
        io.fail(io.begin(), "invalid ellipse (axis, ratio or normal)");
    if (outside)
        DxfReader::setRatio(*e, ratio);
}

// The vertices are objects of their own that follow the polyline. Group 66 announces them: it is
// written as 1, and the value read is dropped.
void polyline2dFields(ZcDb2dPolyline* e, Io& io)
{
    io.subclass("AcDb2dPolyline");
    int follow = 1;
    io.i16(66, follow);
    // Of this point only z counts: it carries the elevation, and x and y are written as 0.
    ZcGePoint3d p(0, 0, e->elevation());
    io.point(10, p);
    // Every flag a file gives (a curve or spline fit, linetype generation)
    // stays; the host draws what the fit left in the vertices.
    int flags = (e->isClosed() ? 1 : 0) | e->polylineFlags();
    io.i16(70, flags);
    double ds = e->defaultStartWidth(), de = e->defaultEndWidth();
    io.realOpt(40, ds, 0.0);
    io.realOpt(41, de, 0.0);
    int smooth = e->smoothType();
    io.i16Opt(75, smooth, 0);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    if (io.reading()) {
        // Bit 1 of the flags is the closed state; the whole value then goes to setPolylineFlags
        // together with the smooth type.
        e->setClosed(flags & 1);
        e->setPolylineFlags(std::int16_t(flags), std::int16_t(smooth));
        e->setDefaultStartWidth(ds);
        e->setDefaultEndWidth(de);
        e->setElevation(p.z);
        e->setNormal(n);
    }
}

// The point of a 3D polyline carries nothing: zeros are written, and what is read is dropped. The
// flags are written with 8 in them, so a closed polyline with no other flag gives 9.
void polyline3dFields(ZcDb3dPolyline* e, Io& io)
{
    io.subclass("AcDb3dPolyline");
    int follow = 1;
    io.i16(66, follow);
    ZcGePoint3d p;
    io.point(10, p);
    int flags = 8 | (e->isClosed() ? 1 : 0) | e->polylineFlags();
    io.i16(70, flags);
    int smooth = e->smoothType();
    io.i16Opt(75, smooth, 0);
    if (io.reading()) {
        e->setClosed(flags & 1);
        e->setPolylineFlags(std::int16_t(flags), std::int16_t(smooth));
    }
}

// Both markers are passed before a group is asked for, as the values of a vertex stand under the
// second one.
void vertex2dFields(ZcDb2dVertex* e, Io& io)
{
    io.subclass("AcDbVertex");
    io.subclass("AcDb2dVertex");
    GETSET(io, 10, point, e, position, setPosition);
    double s = e->startWidth(), en = e->endWidth(), b = e->bulge();
    io.realOpt(40, s, 0.0);
    io.realOpt(41, en, 0.0);
    io.realOpt(42, b, 0.0);
    int f = e->vertexFlags();
    io.i16(70, f);
    double tangent = e->tangent();
    // Written when the vertex uses its tangent or has one other than 0; when reading, the group is
    // asked for in either case.
    if (io.reading() || e->isTangentUsed() || tangent != 0.0)
        io.angle(50, tangent);
    if (io.reading()) {
        e->setStartWidth(s);
        e->setEndWidth(en);
        e->setBulge(b);
        e->setVertexFlags(std::int16_t(f));
        e->setTangent(tangent);
    }
}

// Position and flags alone: widths, bulge and tangent belong to the vertices of a 2D polyline.
void vertex3dFields(ZcDb3dPolylineVertex* e, Io& io)
{
    io.subclass("AcDbVertex");
    io.subclass("AcDb3dPolylineVertex");
    GETSET(io, 10, point, e, position, setPosition);
    int f = e->vertexFlags();
    io.i16(70, f);
    if (io.reading())
        e->setVertexFlags(std::int16_t(f));
}

// textFields must come first: when writing, it ends with the marker under which the groups of
// attributeTail stand.
void attributeFields(ZcDbAttribute* e, Io& io)
{
    textFields(e, io, true);
    attributeTail(e, io);
}

// The same two steps as for an attribute; attributeTail tells the two apart by a cast and adds the
// prompt, group 3, for a definition.
void attributeDefinitionFields(ZcDbAttributeDefinition* e, Io& io)
{
    textFields(e, io, true);
    attributeTail(e, io);
}

// The false makes textFields handle the vertical mode itself, in group 73.
void textEntityFields(ZcDbText* e, Io& io)
{
    textFields(e, io, false);
}

// The contents are cut into chunks when written and joined when read, so one io.str is not enough
// for them. A database is needed, since its text style table is used without a test.
void mtextFields(ZcDbMText* e, Io& io)
{
    DatabaseImpl* d = io.db();
    io.subclass("AcDbMText");
    GETSET(io, 10, point, e, location, setLocation);
    double h = e->textHeight(), w = e->width(), rot = e->rotation(), sp = e->lineSpacingFactor();
    io.real(40, h);
    io.real(41, w);
    int att = e->attachment(), dir = e->flowDirection();
    io.i16(71, att);
    io.i16(72, dir);
    std::wstring text = e->contentsConst();
    if (!io.reading()) {
        // Chunks of 250 characters: 3 for all but the last, 1 for the last.
        std::size_t pos = 0;
        // Counted in wide characters, before the change to UTF-8. 600 characters give 250 and 250
        // in group 3 and 100 in group 1; exactly 250 go out as group 1 alone, and an empty text
        // still writes its 1.
        while (text.size() - pos > 250) {
            io.sink()->str(3, toUtf8(text.substr(pos, 250)));
            pos += 250;
        }
        io.sink()->str(1, toUtf8(text.substr(pos)));
    } else {
        // The 3s are joined in file order and the 1 is added last, wherever it stands among them.
        text.clear();
        for (std::size_t i = io.begin(); i < io.end(); ++i)
            if (io.at(i).code == 3 && !io.used(i)) {
                io.take(i);
                text += io.strAt(i);
            }
        std::wstring last;
        io.str(1, last);
        text += last;
    }
    ZcDbObjectId style = e->textStyle();
    io.name(7, style, d->textStyleTable, L"Standard");
    ZcGeVector3d n = e->normal();
    io.normal(n);
    io.angleOpt(50, rot, 0.0);
    io.realOpt(44, sp, 1.0);
    if (io.reading()) {
        // Values out of range do not reach the setters: a height not above 0 leaves the old one,
        // an attachment outside 1 to 9 becomes 1, and a flow direction outside the enum is not
        // set.
        if (h > 0)
            e->setTextHeight(h);
        e->setWidth(w);
        e->setAttachment(ZcDbMText::AttachmentPoint(att >= 1 && att <= 9 ? att : 1));
        if (dir >= ZcDbMText::kLtoR && dir <= ZcDbMText::kByStyle)
            e->setFlowDirection(ZcDbMText::FlowDirection(dir));
        e->setContents(text.c_str());
        if (!style.isNull())
            e->setTextStyle(style);
        e->setRotation(rot);
        e->setLineSpacingFactor(sp);
        e->setNormal(n);
    }
}

// Corner i, counted from 0, is point group 10 + i: corner 2 is group 12, with its y in 22. All
// four are copied out first, so that reading and writing pass the same array.
void faceFields(ZcDbFace* e, Io& io)
{
    io.subclass("AcDbFace");
    ZcGePoint3d p[4];
    for (std::uint16_t i = 0; i < 4; ++i)
        e->getVertexAt(i, p[i]);
    for (int i = 0; i < 4; ++i)
        io.point(10 + i, p[i]);
    int f = e->invisibleEdgeFlags();
    io.i16Opt(70, f, 0);
    if (io.reading()) {
        for (std::uint16_t i = 0; i < 4; ++i)
            e->setVertexAt(i, p[i]);
        e->setInvisibleEdgeFlags(std::int16_t(f));
    }
}

// The same four points as a face, but under the AcDbTrace marker and with a thickness and a
// normal.
void solidFields(ZcDbSolid* e, Io& io)
{
    io.subclass("AcDbTrace");
    ZcGePoint3d p[4];
    for (std::uint16_t i = 0; i < 4; ++i)
        e->getPointAt(i, p[i]);
    for (int i = 0; i < 4; ++i)
        io.point(10 + i, p[i]);
    double t = e->thickness();
    io.realOpt(39, t, 0.0);
    ZcGeVector3d n = e->normal();
    io.normal(n);
    if (io.reading()) {
        for (std::uint16_t i = 0; i < 4; ++i)
            e->setPointAt(i, p[i]);
        e->setThickness(t);
        DxfReader::setNormal(*e, n);
    }
}

namespace {
// Whether the object being read carries the subclass marker.
bool hasMarker(const Io& io, std::string_view marker)
{
    // Looks through all the object's groups and not just the section entered, since it is asked
    // before the subclass is chosen.
    for (const RawGroup& g : io.groups())
        if (g.code == 100 && g.value == marker)
            return true;
    return false;
}

// The groups of a block reference, and of an array of them (array) its
// columns and rows after its rotation.
void referenceFields(ZcDbBlockReference* e, Io& io, ZcDbMInsertBlock* array)
{
    DatabaseImpl* d = io.db();
    // An array has a marker of its own; some writers give it the plain one.
    io.subclass(array && !(io.reading() && !hasMarker(io, "AcDbMInsertBlock") &&
                           hasMarker(io, "AcDbBlockReference"))
                    ? "AcDbMInsertBlock"
                    : "AcDbBlockReference");
    // Says whether attributes follow the reference. The value read is dropped.
    int follow = e->attributes().empty() ? 0 : 1;
    io.i16Opt(66, follow, 0);
    ZcDbObjectId block = e->blockTableRecord();
    io.name(2, block, d->blockTable);
    GETSET(io, 10, point, e, position, setPosition);
    ZcGeScale3d s = e->scaleFactors();
    io.realOpt(41, s.sx, 1.0);
    io.realOpt(42, s.sy, 1.0);
    io.realOpt(43, s.sz, 1.0);
    double rot = e->rotation();
    io.angleOpt(50, rot, 0.0);
    if (io.reading())
        e->setRotation(rot);
    // array is null for a plain reference and otherwise the same object as e, so these values are
    // set on it directly.
    if (array) {
        int columns = array->columns(), rows = array->rows();
        double across = array->columnSpacing(), up = array->rowSpacing();
        io.i16(70, columns);
        io.i16(71, rows);
        io.real(44, across);
        io.real(45, up);
        // No columns or no rows, as other readers take it, is read so for
        // the reader to repair and tell.
        io.checkRange(70, columns, 0, 32767);
        io.checkRange(71, rows, 0, 32767);
        if (io.reading()) {
            DxfReader::setArrayCounts(*array, columns, rows);
            array->setColumnSpacing(across);
            array->setRowSpacing(up);
        }
    }
    ZcGeVector3d n = e->normal();
    io.normal(n);
    if (io.reading()) {
        // Group 2 was asked for without a default name, so the block may still be null here. Such
        // a reference is refused, where a dimension may go without its block.
        if (block.isNull())
            io.fail(io.begin(), "block reference to a block that is not defined");
        DxfReader::setBlock(*e, block);
        // A zero factor is kept as read for the auditor, which the reader
        // runs next, to repair and tell (the numbers are finite here).
        if (e->setScaleFactors(s) != Zcad::eOk)
            DxfReader::setScaleFactors(*e, s);
        DxfReader::setNormal(*e, n);
    }
}
} // namespace

void blockReferenceFields(ZcDbBlockReference* e, Io& io)
{
    referenceFields(e, io, nullptr);
}

// The same object is passed twice: as the reference, and as the array that adds columns and rows
// to it.
void mInsertFields(ZcDbMInsertBlock* e, Io& io)
{
    referenceFields(e, io, e);
}

// Two subclasses: block, text and style stand under the first, the two measured points and the
// oblique angle under the second. A null block is passed on as it is.
void alignedDimensionFields(ZcDbAlignedDimension* e, Io& io)
{
    DatabaseImpl* d = io.db();
    io.subclass("AcDbDimension");
    ZcDbObjectId block = e->dimBlockId();
    // A dimension without a block writes no group 2; when reading, the group is asked for in
    // either case.
    if (io.reading() || !block.isNull())
        io.name(2, block, d->blockTable);
    GETSET(io, 10, point, e, dimLinePoint, setDimLinePoint);
    GETSET(io, 11, point, e, textPosition, setTextPosition);
    // 1 + 32 = 33 is written for each dimension of this type, and the value read is dropped.
    int type = 1 | 32;
    io.i16(70, type);
    std::wstring text = e->dimensionTextConst();
    io.strOpt(1, text, L"");
    ZcDbObjectId style = e->dimensionStyle();
    io.name(3, style, d->dimStyleTable, L"Standard");
    io.subclass("AcDbAlignedDimension");
    GETSET(io, 13, point, e, xLine1Point, setXLine1Point);
    GETSET(io, 14, point, e, xLine2Point, setXLine2Point);
    double ob = e->oblique();
    io.angleOpt(52, ob, 0.0);
    if (io.reading()) {
        e->setDimBlockId(block);
        e->setDimensionText(text.c_str());
        e->setDimensionStyle(style);
        e->setOblique(ob);
    }
}

// A leader keeps its vertices, arrow flag, style and annotation. The path, creation and hook
// groups are written from fixed or derived numbers, and their values are dropped when read.
void leaderFields(ZcDbLeader* e, Io& io)
{
    DatabaseImpl* d = io.db();
    io.subclass("AcDbLeader");
    ZcDbObjectId style = e->dimensionStyle();
    io.name(3, style, d->dimStyleTable, L"Standard");
    int arrow = e->hasArrowHead() ? 1 : 0, path = 0, hook = 1;
    // 3 is written without an annotation and 0 with one; reading goes by group 340 instead.
    int creation = e->annotationObjId().isNull() ? 3 : 0;
    io.i16(71, arrow);
    io.i16(72, path);
    io.i16(73, creation);
    io.i16(74, hook);
    long long n = e->numVertices();
    int n16 = int(n);
    io.i16(76, n16);
    if (!io.reading()) {
        for (int i = 0; i < e->numVertices(); ++i)
            io.sink()->point(10, e->vertexAt(i));
        ZcDbObjectId annotation = e->annotationObjId();
        if (!annotation.isNull())
            io.ref(340, annotation);
    } else {
        // A vertex takes at least one group, so a larger count is refused before the loop asks for
        // points that are not there.
        if (n16 < 0 || std::size_t(n16) > io.end() - io.begin())
            io.fail(io.begin(), "leader vertex count exceeds the groups present");
        // Each turn takes the next unused 10, so the vertices are appended in file order.
        for (int i = 0; i < n16; ++i) {
            ZcGePoint3d p;
            io.point(10, p);
            e->appendVertex(p);
        }
        arrow ? e->enableArrowHead() : e->disableArrowHead();
        e->setDimensionStyle(style);
        ZcDbObjectId annotation;
        io.ref(340, annotation);
        // Attached last, when the leader has its vertices and its style.
        if (!annotation.isNull())
            e->attachAnnotation(annotation);
    }
}

namespace {
// Name and flags lead every record's own subclass.
void recordHead(ZcDbSymbolTableRecord* r, Io& io, const char* subclass)
{
    // Leaves io in the record's own subclass, so the caller goes on with its groups without
    // passing a marker; it has to be called before them.
    io.subclass("AcDbSymbolTableRecord");
    io.subclass(subclass);
    std::wstring name = r->name();
    io.str(2, name);
    int flags = r->flags();
    io.i16(70, flags);
    if (io.reading()) {
        // The text style of a shape file has no name (bit 1 of its flags).
        if (name.empty() && !(ZcDbTextStyleTableRecord::cast(r) && (flags & 1)))
            io.fail(io.begin(), "table record without a name");
        DxfReader::setName(*r, name);
        r->setFlags(std::int16_t(flags));
    }
}

// A group that files carry and the host does not keep: taken when read,
// written with the fixed value.
void fixedI16(Io& io, int code, int value)
{
    // value is a copy, so a number read into it goes no further.
    io.i16(code, value);
}

void point2(Io& io, int code, ZcGePoint2d& p)
{
    // io deals in 3D points: z goes in as 0, and the 2 limits the group to x and y.
    ZcGePoint3d q(p.x, p.y, 0);
    io.point(code, q, 2);
    p.set(q.x, q.y);
}
void vector3(Io& io, int code, ZcGeVector3d& v)
{
    // A vector passes as a 3D point of the same three numbers.
    ZcGePoint3d q(v.x, v.y, v.z);
    io.point(code, q);
    v.set(q.x, q.y, q.z);
}

// View settings common to view ports and named views.
struct ViewValues {
    ZcGePoint2d center;
    ZcGeVector3d direction;
    ZcGePoint3d target;
    double height, width, lens, front, back, twist;
    int mode, render;
    // The numbers have no defaults, so they must come from a record; apply() later puts them all
    // back, changed or not.
    explicit ViewValues(const ZcDbAbstractViewTableRecord* v)
        : center(v->centerPoint()), direction(v->viewDirection()), target(v->target()),
          height(v->height()), width(v->width()), lens(v->lensLength()),
          front(v->frontClipDistance()), back(v->backClipDistance()), twist(v->viewTwist()),
          mode(v->viewMode()), render(v->renderMode())
    {
    }
    // For a view port the width must be worked out from the aspect before this is called, as no
    // group of it carries a width.
    void apply(ZcDbAbstractViewTableRecord* v) const
    {
        v->setCenterPoint(center);
        v->setViewDirection(direction);
        v->setTarget(target);
        v->setHeight(height);
        v->setWidth(width);
        v->setLensLength(lens);
        v->setFrontClipDistance(front);
        v->setBackClipDistance(back);
        v->setViewTwist(twist);
        v->setViewMode(std::int16_t(mode));
        v->setRenderMode(std::int16_t(render));
    }
};
} // namespace

// Whether a layer is off has no group of its own: it is the sign of the colour in 62. Colour 3 on
// a layer that is off is written as -3, and -3 is read as off with colour 3.
void layerFields(ZcDbLayerTableRecord* l, Io& io)
{
    recordHead(l, io, "AcDbLayerTableRecord");
    ZcCmColor col = l->color();
    int c = col.colorIndex();
    if (l->isOff())
        c = -c;
    io.i16(62, c);
    long long rgb = col.isByColor() ? static_cast<long long>(col.rgb()) : -1LL;
    // Read when the file has a 420, written when the layer has a true colour; otherwise rgb stays
    // as it was, and below 0 it means none.
    if (io.reading() ? io.find(420) >= 0 : rgb >= 0)
        io.i32(420, rgb);
    ZcDbObjectId lt = l->linetypeObjectId();
    io.name(6, lt, io.db()->linetypeTable, L"Continuous");
    int plot = l->isPlottable() ? 1 : 0;
    io.i16Opt(290, plot, 1);
    int lw = l->lineWeight();
    io.i16(370, lw);
    if (io.reading()) {
        int aci = c < 0 ? -c : c;
        ZcCmColor nc;
        // A layer takes an index of 1 to 255; 0, 256 and anything beyond become 7.
        nc.setColorIndex(std::uint16_t(aci >= 1 && aci <= 255 ? aci : 7));
        if (rgb >= 0)
            nc.setRGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        l->setColor(nc);
        l->setIsOff(c < 0);
        l->setLinetypeObjectId(lt.isNull() ? io.db()->continuous : lt);
        l->setIsPlottable(plot != 0);
        l->setLineWeight(ZcDb::LineWeight(lw));
    }
}

// The dashes vary in number and may carry groups for a shape or a text, so reading walks the
// groups in order instead of asking for them by code.
void linetypeFields(ZcDbLinetypeTableRecord* lt, Io& io)
{
    recordHead(lt, io, "AcDbLinetypeTableRecord");
    std::wstring comments = lt->commentsConst();
    io.str(3, comments);
    fixedI16(io, 72, 65);
    // Count and length are written from the record. When read they are taken and not used, for the
    // 49 groups alone make the dashes.
    int n = lt->numDashes();
    io.i16(73, n);
    double length = lt->patternLength();
    io.real(40, length);
    // One list of kept groups for each dash, by the same index. An empty list, or an index past
    // the end, is a plain dash and is written as a 74 of 0.
    auto& elements = DxfReader::dashElements(*lt);
    if (!io.reading()) {
        for (int i = 0; i < lt->numDashes(); ++i) {
            io.sink()->real(49, lt->dashLengthAt(i));
            if (std::size_t(i) < elements.size() && !elements[std::size_t(i)].empty())
                for (const ZcDbProxyEntity::Group& g : elements[std::size_t(i)])
                    io.sink()->raw(g.code, g.value);
            else
                io.sink()->i16(74, 0);
        }
        return;
    }
    lt->setComments(comments.c_str());
    // Each dash's 74 flags and, for a shape or a text, the groups that
    // place it (75 or 9 to 45) follow its length: kept with the dash, in
    // their order, for they mean nothing apart from it.
    std::vector<double> dashes;
    std::vector<std::vector<ZcDbProxyEntity::Group>> shapes;
    std::string room;
    for (std::size_t i = io.begin(); i < io.end(); ++i) {
        if (io.used(i))
            continue;
        const int code = io.at(i).code;
        if (code == 49) {
            io.take(i);
            dashes.push_back(io.realAt(i));
            shapes.emplace_back();
        } else if (!dashes.empty() && ((code == 74 && shapes.back().empty()) ||
                                       (!shapes.back().empty() &&
                                        (code == 75 || code == 340 || code == 46 || code == 50 ||
                                         code == 44 || code == 45 || code == 9)))) {
            // A 74 is accepted while the dash has no kept group, the other codes only after a 74
            // other than 0. So 49, 74 with 4, 75 and 340 give one dash with three kept groups, the
            // 74 first.
            io.take(i);
            if (code == 74 && io.intAt(i) == 0)
                continue; // a plain dash
            // Kept as UTF-8: where io has the file's text decoder the bytes are converted,
            // otherwise they are taken as they are.
            const std::string_view v = io.at(i).value;
            shapes.back().push_back({code, std::string(io.text() ? io.text()->utf8(v, room) : v)});
        }
    }
    // The number is set before the lengths, which are then given by index; it is also where too
    // many dashes are refused.
    if (lt->setNumDashes(int(dashes.size())) != Zcad::eOk)
        io.fail(io.begin(),
                "linetype with " + std::to_string(dashes.size()) + " dashes (at most 12)");
    for (std::size_t i = 0; i < dashes.size(); ++i)
        lt->setDashLengthAt(int(i), dashes[i]);
    elements = std::move(shapes);
}

void textStyleFields(ZcDbTextStyleTableRecord* st, Io& io)
{
    recordHead(st, io, "AcDbTextStyleTableRecord");
    double size = st->textSize(), xs = st->xScale(), ob = st->obliquingAngle(),
           prior = st->priorSize();
    io.real(40, size);
    io.real(41, xs);
    io.angle(50, ob);
    // Not the flags of group 70, which recordHead has dealt with: 71 holds the style's own flag
    // bits.
    int gen = st->flagBits();
    io.i16(71, gen);
    io.real(42, prior);
    std::wstring file = st->fileNameConst(), big = st->bigFontFileNameConst();
    io.str(3, file);
    io.str(4, big);
    if (io.reading()) {
        st->setTextSize(size);
        st->setXScale(xs);
        st->setObliquingAngle(ob);
        st->setFlagBits(std::int16_t(gen));
        st->setPriorSize(prior);
        st->setFileName(file.c_str());
        st->setBigFontFileName(big.c_str());
    }
}

// A view port writes its height and its proportions and no width, so the width held in the common
// view settings is worked out again when reading.
void viewportFields(ZcDbViewportTableRecord* vp, Io& io)
{
    recordHead(vp, io, "AcDbViewportTableRecord");
    ViewValues v(vp);
    ZcGePoint2d ll = vp->lowerLeftCorner(), ur = vp->upperRightCorner();
    point2(io, 10, ll);
    point2(io, 11, ur);
    point2(io, 12, v.center);
    ZcGePoint2d snapBase = vp->snapBase();
    ZcGePoint2d snap(vp->snapIncrements().x, vp->snapIncrements().y);
    ZcGePoint2d grid(vp->gridIncrements().x, vp->gridIncrements().y);
    point2(io, 13, snapBase);
    point2(io, 14, snap);
    point2(io, 15, grid);
    vector3(io, 16, v.direction);
    io.point(17, v.target);
    io.real(40, v.height);
    // The proportions as the file gives them, while the view keeps them: a
    // width made from them may not divide back to the same digits.
    double aspect = v.height > 0 ? v.width / v.height : 1.0;
    // The aspect remembered from the file is written if the present one is within a part in 10^12
    // of it; a view whose proportions changed by more writes the new ones.
    const double readAspect = DxfReader::aspect(*vp);
    if (!io.reading() && readAspect > 0 && std::abs(aspect - readAspect) <= 1e-12 * readAspect)
        aspect = readAspect;
    // 41 is width over height: a view 15 wide and 10 high writes 1.5. A height not above 0 gives
    // 1, as there is nothing to divide by.
    io.real(41, aspect);
    io.real(42, v.lens);
    io.real(43, v.front);
    io.real(44, v.back);
    double snapAngle = vp->snapAngle();
    io.angle(50, snapAngle);
    io.angle(51, v.twist);
    io.i16(71, v.mode);
    // Seven flags in groups 72 to 78, in the order of the array, which is also the order
    // setAidFlags takes them in.
    std::array<int, 7> aids = DxfReader::aidFlags(*vp);
    for (std::size_t i = 0; i < aids.size(); ++i)
        io.i16(72 + int(i), aids[i]);
    io.i16(281, v.render);
    if (io.reading()) {
        // Comes before apply(), which sets the width: 1.5 times a height of 10 is 15 again. The
        // aspect itself is remembered for the next writing.
        v.width = aspect * v.height;
        v.apply(vp);
        DxfReader::setAspect(*vp, aspect);
        vp->setLowerLeftCorner(ll);
        vp->setUpperRightCorner(ur);
        vp->setSnapBase(snapBase);
        vp->setSnapIncrements(ZcGeVector2d(snap.x, snap.y));
        vp->setGridIncrements(ZcGeVector2d(grid.x, grid.y));
        vp->setSnapAngle(snapAngle);
        vp->setAidFlags(std::int16_t(aids[0]), std::int16_t(aids[1]), std::int16_t(aids[2]),
                        std::int16_t(aids[3]), std::int16_t(aids[4]), std::int16_t(aids[5]),
                        std::int16_t(aids[6]));
    }
}

void viewFields(ZcDbViewTableRecord* view, Io& io)
{
    // The steps of recordHead, written out because one bit of the flags is joined in before
    // writing and split off after reading.
    io.subclass("AcDbSymbolTableRecord");
    io.subclass("AcDbViewTableRecord");
    std::wstring name = view->name();
    io.str(2, name);
    // The paper-space bit of the flags is the view's own property.
    int flags = view->flags() | (view->isPaperspaceView() ? 1 : 0);
    io.i16(70, flags);
    ViewValues v(view);
    io.real(40, v.height);
    point2(io, 10, v.center);
    // A named view has its width in the file, unlike a view port, so nothing is worked out for it.
    io.real(41, v.width);
    vector3(io, 11, v.direction);
    io.point(12, v.target);
    io.real(42, v.lens);
    io.real(43, v.front);
    io.real(44, v.back);
    io.angle(50, v.twist);
    io.i16(71, v.mode);
    io.i16(281, v.render);
    fixedI16(io, 72, 0);
    if (io.reading()) {
        if (name.empty())
            io.fail(io.begin(), "table record without a name");
        DxfReader::setName(*view, name);
        // Flags of 65 give record flags of 64 and a view of paper space; writing joins the two
        // again.
        view->setFlags(std::int16_t(flags & ~1));
        view->setIsPaperspaceView(flags & 1);
        v.apply(view);
    }
}

// Origin and both axes are set by one call once all three are read. 79 is written as 0 and dropped
// when read.
void ucsFields(ZcDbUCSTableRecord* u, Io& io)
{
    recordHead(u, io, "AcDbUCSTableRecord");
    ZcGePoint3d o = u->origin();
    ZcGeVector3d x = u->xAxis(), y = u->yAxis();
    io.point(10, o);
    vector3(io, 11, x);
    vector3(io, 12, y);
    fixedI16(io, 79, 0);
    if (io.reading())
        u->set(o, x, y);
}

// A style is a list of numbers by group code, so no variable is named here: the kind of the code
// decides how its value is written and read, and a new variable needs no line of its own.
void dimStyleFields(ZcDbDimStyleTableRecord* ds, Io& io)
{
    recordHead(ds, io, "AcDbDimStyleTableRecord");
    // Variables by group code; numbers only (style and block references
    // of a foreign file stay as kept groups).
    if (!io.reading()) {
        for (auto& v : ds->dimvars()) {
            // The values are held as doubles; the kind of the code tells which of them are whole
            // numbers in the file, and of what size.
            RbKind k = rbKindOf(v.first);
            if (k == RbKind::Int16)
                io.sink()->i16(v.first, int(v.second));
            else if (k == RbKind::Int32)
                io.sink()->i32(v.first, (long long)v.second);
            else
                io.sink()->real(v.first, v.second);
        }
        return;
    }
    for (std::size_t i = io.begin(); i < io.end(); ++i) {
        if (io.used(i))
            continue;
        int code = io.at(i).code;
        RbKind k = rbKindOf(code);
        if (k == RbKind::Real) {
            io.take(i);
            ds->setDimvar(code, io.realAt(i));
        } else if (k == RbKind::Int16 || k == RbKind::Int32) {
            io.take(i);
            ds->setDimvar(code, double(io.intAt(i)));
        }
    }
}

// The layout is passed as the record's own member, so io reads straight into it and nothing is set
// afterwards. 280 and 281 are written as 1 and 0, and their values are dropped when read.
void blockRecordFields(ZcDbBlockTableRecord* b, Io& io)
{
    recordHead(b, io, "AcDbBlockTableRecord");
    io.ref(340, b->layoutId);
    fixedI16(io, 280, 1);
    fixedI16(io, 281, 0);
}

// An entry is a name, group 3, with the handle of its object right after it. The two must stand
// together, for nothing else tells which handle belongs to which name.
void dictionaryFields(ZcDbDictionary* d, Io& io)
{
    io.subclass("AcDbDictionary");
    int hard = d->isTreatElementsAsHard() ? 1 : 0, merge = d->mergeStyle();
    io.i16Opt(280, hard, 0);
    io.i16(281, merge);
    if (!io.reading()) {
        // An entry whose object is erased or not there is left out, so that the handles written
        // name objects that exist.
        for (const auto& en : d->entries())
            if (en.id.slot() && en.id.slot()->obj && !en.id.slot()->erased) {
                io.sink()->str(3, toUtf8(en.key));
                // An entry with a code of its own keeps it; one without gets 360 in a dictionary
                // that treats its elements as hard, and 350 in another.
                io.sink()->handle(en.code ? en.code : hard ? 360 : 350, en.id.handle().value());
            }
        return;
    }
    d->setTreatElementsAsHard(hard != 0);
    d->setMergeStyle(std::int16_t(merge));
    for (std::size_t i = io.begin(); i < io.end(); ++i) {
        if (io.used(i) || io.at(i).code != 3)
            continue;
        std::size_t k = i + 1;
        if (k >= io.end() || (io.at(k).code != 350 && io.at(k).code != 360))
            io.fail(i, "dictionary entry without its object handle");
        io.take(i);
        io.take(k);
        // A pair with handle 0 is taken but makes no entry. The code is stored with the entry, so
        // that the writing side can give it back.
        std::uint64_t h = io.handleAt(k);
        if (h)
            d->appendEntryRaw(io.strAt(i), ZcDbObjectId(io.db()->slotForHandle(h, true)),
                              std::int16_t(io.at(k).code));
        i = k;
    }
}

// Xrecord groups are written as their value kind says, in their order; a
// handle group is its handle text, in the host's spelling; binary data in
// the chunks the format allows. The cloning flag is the record's first
// group: R14 writers leave it out, and a 280 further on is data. Read, the
// data is every group after the marker, of any code the format gives a
// value to (a 1001, a subclass marker of another program's among them), in
// its order: the record's extended data was cut off before (see
// xdataStart).
void xrecordFields(ZcDbXrecord* x, Io& io)
{
    io.subclass("AcDbXrecord");
    int merge = x->mergeStyle();
    if (!io.reading()) {
        io.i16(280, merge);
        Sink* s = io.sink();
        x->visitGroups([s](const resbuf& r) {
            switch (rbKindOf(r.restype)) {
            // A reference code whose text can be read as a handle goes out as a handle; other text
            // goes out as it stands, and a null pointer as an empty string.
            case RbKind::String:
                if (std::uint64_t h = 0; referenceCode(r.restype) && r.resval.rstring &&
                                         parseHandle(toUtf8(r.resval.rstring), h))
                    s->handle(r.restype, h);
                else
                    s->str(r.restype, toUtf8(r.resval.rstring ? r.resval.rstring : L""));
                break;
            case RbKind::Real:
                s->real(r.restype, r.resval.rreal);
                break;
            case RbKind::Point:
                s->point(r.restype, {r.resval.rpoint[0], r.resval.rpoint[1], r.resval.rpoint[2]},
                         3);
                break;
            case RbKind::Int16:
                s->i16(r.restype, r.resval.rint);
                break;
            case RbKind::Int32:
                s->i32(r.restype, r.resval.rlong);
                break;
            case RbKind::Int64:
                s->i32(r.restype, r.resval.mnInt64);
                break;
            case RbKind::Binary:
                // A null buffer gives empty data, and a negative length counts as 0 before it
                // becomes unsigned, where it would be huge.
                binaryGroups(
                    *s, r.restype,
                    std::string_view(r.resval.rbinary.buf ? r.resval.rbinary.buf : "",
                                     std::size_t(std::max<short>(r.resval.rbinary.clen, 0))));
                break;
            default:
                break;
            }
        });
        return;
    }
    // Only the first group not taken yet can be the cloning flag; where it has another code, merge
    // stays what the record had.
    std::size_t first = io.begin();
    while (first < io.end() && io.used(first))
        ++first;
    if (first < io.end() && io.at(first).code == 280) {
        const long long v = io.intAt(first);
        if (v < -32768 || v > 32767)
            io.fail(first, "16-bit value out of range for group code 280");
        merge = int(v);
        io.take(first);
    }
    // The groups go straight into the record's compact form: a terrain
    // model's records hold millions, too many to pass through a chain.
    // Its room is taken once, from what each group can take at most: a
    // record of millions of groups is not copied every time it doubles.
    std::string groups;
    std::size_t room = 0;
    // The size of all the groups and not io.end(), because a subclass marker among the data ends a
    // section but not the record.
    const std::size_t end = io.groups().size();
    for (std::size_t i = io.begin(); i < end; ++i) {
        const std::size_t size = io.at(i).value.size();
        // Counted is the value with a few bytes beside it: 2 for a number, so that a real takes 10
        // and a point of three reals 26, and 6 for a text or binary data. A text of n bytes is
        // counted as n wide characters.
        switch (io.used(i) ? RbKind::None : rbKindOf(io.at(i).code)) {
        case RbKind::Int16:
            room += 4;
            break;
        case RbKind::Int32:
            room += 6;
            break;
        case RbKind::Int64:
        case RbKind::Real:
            room += 10;
            break;
        case RbKind::Point:
            room += 26;
            break;
        case RbKind::String:
        case RbKind::Binary:
            room += 6 + size * sizeof(wchar_t);
            break;
        default:
            break;
        }
    }
    groups.reserve(room);
    int count = 0;
    bool references = false;
    // rb below only points into these two, so neither may change until groupPut has put the group
    // into groups. They stand outside the loop so that their room is used again.
    std::wstring text;
    std::string bytes;
    for (std::size_t i = io.begin(); i < end; ++i) {
        if (io.used(i))
            continue;
        int code = io.at(i).code;
        RbKind k = rbKindOf(code);
        if (k == RbKind::None || k == RbKind::Name)
            continue; // a code the format gives no value: left as a kept group
        io.take(i);
        resbuf rb{};
        rb.restype = short(code);
        switch (k) {
        case RbKind::String:
            if (std::uint64_t h = 0; referenceCode(code) && parseHandle(io.at(i).value, h))
                text = handleText(h);
            else
                text = io.textAt(i);
            rb.resval.rstring = text.data();
            break;
        case RbKind::Real:
            rb.resval.rreal = io.realAt(i);
            break;
        case RbKind::Int16: {
            long long v = io.intAt(i);
            // rint holds 16 bits: 40000 would become another number there, so it fails instead.
            if (v < -32768 || v > 32767)
                io.fail(i, "16-bit value out of range for group code " + std::to_string(code));
            rb.resval.rint = short(v);
            break;
        }
        case RbKind::Int32:
            rb.resval.rlong = std::int32_t(io.intAt(i));
            break;
        case RbKind::Int64:
            rb.resval.mnInt64 = io.intAt(i);
            break;
        case RbKind::Point:
            // The y must follow at code + 10, and a z may follow at code + 20, as in 10, 20, 30.
            // Each one found moves i on, so the outer loop does not meet it again; without a z,
            // the 0 from rb{} stays.
            rb.resval.rpoint[0] = io.realAt(i);
            for (int d = 1; d < 3; ++d) {
                std::size_t j = i + 1;
                if (j < end && io.at(j).code == code + 10 * d) {
                    io.take(j);
                    rb.resval.rpoint[d] = io.realAt(j);
                    i = j;
                } else if (d == 1) {
                    io.fail(i, "point group " + std::to_string(code) + " without its y");
                }
            }
            break;
        case RbKind::Binary:
            if (!hexToBinary(io.at(i).value, bytes))
                io.fail(i, "invalid binary data for group code " + std::to_string(code));
            if (bytes.size() > 32767) {
                // More than a group holds: the chunks it is written in.
                forEachBinaryChunk(bytes.size(), [&](std::size_t at, std::size_t n) {
                    rb.resval.rbinary.clen = short(n);
                    rb.resval.rbinary.buf = bytes.data() + at;
                    groupPut(groups, rb);
                    ++count;
                });
                // The chunks were put and counted one by one, so the end of the loop is passed
                // over: it would add the last one again.
                continue;
            }
            rb.resval.rbinary.clen = short(bytes.size());
            rb.resval.rbinary.buf = bytes.data();
            break;
        default:
            break;
        }
        groupPut(groups, rb);
        ++count;
        // Stays true once one group has a code that refers to an object, and is handed over with
        // the data as a fact about the whole record.
        references = references || referenceCode(code);
    }
    // Spare room is given back when it is more than an eighth of the data: with 800 bytes used of
    // 1000, the 200 spare are above 100, and the string is cut down.
    if (groups.capacity() - groups.size() > groups.size() / 8)
        groups.shrink_to_fit();
    DxfReader::setXrecordData(*x, std::move(groups), count, std::int16_t(merge), references);
}

void groupFields(ZcDbGroup* g, Io& io)
{
    io.subclass("AcDbGroup");
    std::wstring desc = g->description();
    io.str(300, desc);
    int anonymous = g->isAnonymous() ? 1 : 0, selectable = g->isSelectable() ? 1 : 0;
    io.i16(70, anonymous);
    io.i16(71, selectable);
    if (!io.reading()) {
        // Members without a live object are left out. The file gets no count of them, so there is
        // none to keep in step.
        for (const ZcDbObjectId& m : g->memberIds())
            if (m.slot() && m.slot()->obj && !m.slot()->erased)
                io.sink()->handle(340, m.handle().value());
        return;
    }
    g->setDescription(desc.c_str());
    g->setSelectable(selectable != 0);
    DxfReader::setAnonymous(*g, anonymous != 0);
    // A reference to the group's own list, so each member read is added in place, in file order;
    // handle 0 adds nothing.
    auto& members = DxfReader::members(*g);
    for (std::size_t i = io.begin(); i < io.end(); ++i)
        if (!io.used(i) && io.at(i).code == 340) {
            io.take(i);
            if (std::uint64_t h = io.handleAt(i))
                members.push_back(ZcDbObjectId(io.db()->slotForHandle(h, true)));
        }
}

// The draw order is a list of pairs: an entity in 331 and, right after it, the handle it is sorted
// by in 5.
void sortentsFields(ZcDbSortentsTable* st, Io& io)
{
    io.subclass("AcDbSortentsTable");
    ZcDbObjectId block = st->blockId();
    io.ref(330, block);
    if (!io.reading()) {
        for (const auto& pr : st->pairs())
            if (pr.entity.slot() && pr.entity.slot()->obj && !pr.entity.slot()->erased) {
                io.sink()->handle(331, pr.entity.handle().value());
                io.sink()->handle(5, pr.sortHandle);
            }
        return;
    }
    st->setBlockId(block);
    std::vector<ZcDbSortentsTable::Pair> pairs;
    for (std::size_t i = io.begin(); i < io.end(); ++i) {
        if (io.used(i) || io.at(i).code != 331)
            continue;
        std::size_t k = i + 1;
        // A 5 further on could belong to another entity, so it is not searched for: an entry
        // without its 5 next to it fails.
        if (k >= io.end() || io.at(k).code != 5)
            io.fail(i, "draw order entry without its sort handle");
        io.take(i);
        io.take(k);
        std::uint64_t h = io.handleAt(i);
        // Handle 0 names no entity and the pair is dropped. The sort handle is kept as a plain
        // number, without a slot being looked up for it.
        if (h)
            pairs.push_back({ZcDbObjectId(io.db()->slotForHandle(h, true)), io.handleAt(k)});
        i = k;
    }
    st->setPairsRaw(std::move(pairs));
}

// The table's own groups (its name, before the handle, is the writer's).
void tableFields(ZcDbSymbolTable* t, Io& io)
{
    io.subclass("AcDbSymbolTable");
    if (io.reading()) {
        // Only a hint of the records that follow, and other programs write
        // it past the group's 16 bits for a table larger than that: any
        // whole number is taken, and the records are counted as read.
        if (long i = io.find(70); i >= 0) {
            io.take(std::size_t(i));
            (void)io.intAt(std::size_t(i));
        }
    } else {
        int n = 0;
        // Records without an object, erased, or whose creation was undone do not count.
        for (const ZcDbObjectId& r : t->recordIds())
            n += r.slot() && r.slot()->obj && !r.slot()->erased && !r.slot()->undoneCreation;
        // Readers take the group as 16 bits: a larger table says the most
        // it can, which is the hint they need.
        io.sink()->i16(70, std::min(n, int(INT16_MAX)));
    }
    // The second subclass is entered before the 340s are looked for below, as begin() and end()
    // are those of the section entered last.
    if (ZcDbDimStyleTable::cast(t)) {
        io.subclass("AcDbDimStyleTable");
        int zero = 0;
        io.i16(71, zero);
    }
    if (io.reading()) {
        // The name is the first group 2 of the whole object: it stands before the markers and so
        // outside the section. Taking it marks it as dealt with; a later 2 is left alone.
        long name = -1;
        for (std::size_t i = 0; i < io.groups().size(); ++i)
            if (io.groups()[i].code == 2 && name < 0)
                io.take(std::size_t(name = long(i)));
        // The record list of a dimension-style table is rebuilt from its records.
        for (std::size_t i = io.begin(); i < io.end(); ++i)
            if (io.at(i).code == 340)
                io.take(i);
    }
}

// An application's record has nothing beyond its name and flags.
void regAppFields(ZcDbRegAppTableRecord* a, Io& io)
{
    recordHead(a, io, "AcDbRegAppTableRecord");
}

} // namespace host
