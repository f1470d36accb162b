"""Makes a drawing with ezdxf that has the given number of layers beside its
own ("0" and "Defpoints"), named L0, L1, ...
Usage: ezdxf_layers.py OUT.dxf COUNT
"""
import sys

import ezdxf

doc = ezdxf.new("R2013")
for i in range(int(sys.argv[2])):
    doc.layers.add(f"L{i}")
doc.saveas(sys.argv[1])
