"""Makes a drawing with ezdxf, as another program would, in a DXF version of
its choice: layers, lines, arcs, circles, texts in Korean, points, 3D faces,
2D and 3D polylines, solids, a block with an attribute, extended data, a
dimension with its block; from R2000 on also a leader, lightweight
polylines with bulges, mtext, ellipses, splines and hatches bounded by a
polyline and by edges.
Usage: ezdxf_make.py OUT.dxf [VERSION] (default R2013)
"""
import sys

import ezdxf

version = sys.argv[2] if len(sys.argv) > 2 else "R2013"
doc = ezdxf.new(version, setup=True)
msp = doc.modelspace()
doc.layers.add("WALLS", color=3)
doc.appids.add("SURVEY")
line = msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS"})
line.set_xdata("SURVEY", [(1000, "P1"), (1070, 3), (1040, 12.5), (1010, (1, 2, 3))])
msp.add_circle((5, 5), 2)
msp.add_arc((5, 5), 3, 0, 90)
msp.add_text("측점 높이", dxfattribs={"height": 2.5}).set_placement((1, 2))
msp.add_point((3, 4))
msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 1)])
msp.add_polyline2d([(0, 0), (4, 0), (4, 3)], close=True)
msp.add_polyline3d([(0, 0, 0), (1, 1, 1), (2, 0, 2)])
msp.add_solid([(0, 0), (1, 0), (0, 1), (1, 1)])
blk = doc.blocks.new("B1")
blk.add_circle((0, 0), 1)
blk.add_attdef("TAG", (0, -1))
ref = msp.add_blockref("B1", (20, 20))
ref.add_attrib("TAG", "값 1", (20, 19))
dim = msp.add_aligned_dim(p1=(0, 0), p2=(10, 0), distance=2)
dim.render()
if version != "R12":
    msp.add_leader([(0, 0), (5, 5), (8, 5)])
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0), (10, 10)], format="xyseb", close=True)
    msp.add_mtext("첫 줄\\P둘째 줄", dxfattribs={"char_height": 1.5})
    msp.add_ellipse((0, 0), major_axis=(4, 0), ratio=0.5)
    msp.add_spline([(0, 0), (1, 2), (3, 1), (5, 4)])
    h = msp.add_hatch(color=2)
    h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10)], is_closed=True)
    h2 = msp.add_hatch(color=3)
    ep = h2.paths.add_edge_path()
    ep.add_line((0, 0), (5, 0))
    ep.add_line((5, 0), (5, 5))
    ep.add_line((5, 5), (0, 0))
doc.saveas(sys.argv[1])
