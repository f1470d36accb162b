// BandCommands.h - the elevation-band commands of the terrain plug-in:
// HatchTri hatches the model in automatic bands and draws the legend with
// the point labels, EdtHatchTri does it again with a chosen interval and
// colours after erasing the bands of the area, DelTriHatch erases bands.
#ifndef PLUGINS_TERRAIN_BANDS_BANDCOMMANDS_H
#define PLUGINS_TERRAIN_BANDS_BANDCOMMANDS_H

class CDtm;

void cmdHatchTri(CDtm* model);
void cmdEdtHatchTri(CDtm* model);
void cmdDelTriHatch(CDtm* model);

#endif // PLUGINS_TERRAIN_BANDS_BANDCOMMANDS_H
