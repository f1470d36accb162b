// DNXUtil.cpp - what the drafting utilities share across their subjects.
#include "DNXUtil.h"
