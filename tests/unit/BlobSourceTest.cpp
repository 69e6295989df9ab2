#include "tracking/BlobSource.h"

#include <gtest/gtest.h>

namespace {

TEST(BlobSource, ChoosesFieldAndChannelBySourceAndScope) {
    const struct {
        float blobSource, scope;
        BlobField field;
        int channel;
    } cases[] = {
        {0.0f, 1.0f, BlobField::Motion, 0},  // "Motion": motion history
        {1.0f, 1.0f, BlobField::Mask, 3},    // "Bright": luma
        {2.0f, 1.0f, BlobField::Mask, 0},    // "Person": mask
        {2.0f, 0.0f, BlobField::Motion, 0},  // "Person" under "Full Frame": motion instead
        {1.0f, 0.0f, BlobField::Mask, 3},    // "Bright" is not affected by the scope
        {0.0f, 0.0f, BlobField::Motion, 0},  {1.4f, 1.0f, BlobField::Mask, 3},  // values round to the nearest choice
        {1.6f, 1.0f, BlobField::Mask, 0},    {0.4f, 1.0f, BlobField::Motion, 0},
        {2.0f, 0.49f, BlobField::Motion, 0}, {2.0f, 0.5f, BlobField::Mask, 0},
    };
    for (const auto& c : cases) {
        const BlobSource source = BlobSource::Choose(c.blobSource, c.scope);
        EXPECT_EQ(source.field, c.field) << c.blobSource << " / " << c.scope;
        EXPECT_EQ(source.channel, c.channel) << c.blobSource << " / " << c.scope;
    }
}

}  // namespace
