"""Makes a drawing with ezdxf, as another program would: layers, curves,
texts, hatches bounded by a polyline and by edges, a dimension with its
block, a block with an attribute, a spline. Usage: ezdxf_make.py OUT.dxf
"""
import sys

import ezdxf
doc = ezdxf.new("R2013", setup=True)
msp = doc.modelspace()
doc.layers.add("WALLS", color=3)
msp.add_line((0, 0), (10, 5), dxfattribs={"layer": "WALLS"})
msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0), (10, 10)], format="xyseb", close=True)
msp.add_text("Hello", dxfattribs={"height": 2.5}).set_placement((1, 2))
msp.add_mtext("Line1\\PLine2", dxfattribs={"char_height": 1.5})
msp.add_circle((5, 5), 2)
msp.add_arc((5, 5), 3, 0, 90)
h = msp.add_hatch(color=2)
h.paths.add_polyline_path([(0, 0), (10, 0), (10, 10)], is_closed=True)
h2 = msp.add_hatch(color=3)
ep = h2.paths.add_edge_path()
ep.add_line((0, 0), (5, 0)); ep.add_line((5, 0), (5, 5)); ep.add_line((5, 5), (0, 0))
dim = msp.add_aligned_dim(p1=(0, 0), p2=(10, 0), distance=2)
dim.render()
msp.add_point((3, 4))
blk = doc.blocks.new("B1")
blk.add_circle((0, 0), 1)
blk.add_attdef("TAG", (0, -1))
ref = msp.add_blockref("B1", (20, 20))
ref.add_attrib("TAG", "v1", (20, 19))
msp.add_spline([(0, 0), (1, 2), (3, 1), (5, 4)])
doc.saveas(sys.argv[1])
