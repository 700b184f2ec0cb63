// Writes a maze map as TMX text the way the Tiled editor writes it, so shipped maps open in Tiled.
#pragma once

#include "tools/mazerules/MazeMap.h"

#include <string>

namespace maze {

/// An orthogonal map of 32-pixel tiles with one object group "cells": one object per place in
/// row-major order, its "type" the cell type, teleports with the int property "carryprop".
std::string writeMazeTmx(const MazeMap& map);

} // namespace maze
