# The drawing saved after the refused run is as small as the points and
# their lines make it: no contour of the run is in it.
import os
import sys

size = os.path.getsize(os.path.join(sys.argv[1], "site.dxf"))
if size > 100 * 1024:
    print(f"site.dxf holds {size} bytes")
    sys.exit(1)
