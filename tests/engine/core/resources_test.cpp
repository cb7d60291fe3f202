/*
 * Checks how resource paths are joined and that a missing file reads as an empty optional.
 */
#include "engine/core/resources.h"

#include <gtest/gtest.h>

TEST(Resources, MissingFileReadsAsNothing) {
    EXPECT_FALSE(engine::Resources::readText("NoSuchFolder/none", ".txt").has_value());
}

TEST(Resources, PathGetsRootAndExtension) {
    auto saved = engine::Resources::root();
    engine::Resources::setRoot("/r");
    EXPECT_EQ(engine::Resources::filePath("XmlData/robot", ".xml"), "/r/XmlData/robot.xml");
    // The root is shared, so the old one is put back for other tests.
    engine::Resources::setRoot(saved);
}
