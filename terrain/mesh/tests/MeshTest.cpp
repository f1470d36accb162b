// MeshTest.cpp - placeholder
#include <gtest/gtest.h>
TEST(Mesh, Builds) {}
