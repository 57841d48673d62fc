#pragma once
// The picture that stands in for a missing first template of a stage, so that
// every stage has something to show and to build its models from: a white
// rectangle over the middle half of the picture on black, in the template
// buffer's own pixel format (one grey byte, or the three bytes of a colour camera).
#include <cstdint>

// Fills a w x h template buffer with the placeholder.
void FillTemplatePlaceholder(unsigned char* slot, int w, int h, bool colour);
// Whether a w x h template buffer holds exactly the placeholder.
bool IsTemplatePlaceholder(const unsigned char* slot, int w, int h, bool colour);
