// HugePages.h - laying large blocks on huge pages.
//
// On virtual machines the first touch of every small page is a costly exit
// to the host, and a triangulation of a million points touches a few hundred
// megabytes: the generator lays its large blocks on huge pages, and so may
// the terrain model the large arrays it fills next to it.
#ifndef TERRAIN_MESH_HUGEPAGES_H
#define TERRAIN_MESH_HUGEPAGES_H

#include <cstddef>

#include "QVMesh_export.h"

// Asks for huge pages under the whole 2 MB pages of the block [p, p + bytes)
// when it holds at least 4 MB and has not been touched yet. Only a hint: a
// refusal (no transparent huge pages) costs speed, never memory or results.
QVMESH_EXPORT void adviseHugePages(void* p, std::size_t bytes);

#endif // TERRAIN_MESH_HUGEPAGES_H
