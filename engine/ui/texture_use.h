#pragma once
// How the quad-drawn widgets (check boxes, switches, the text box) keep the texture of a quad
// across their owner's resource loads and releases.
#include <string>

namespace QEL {

class JC_QUAD;

namespace widget_textures {

// True when the quad shows no texture of its own (the default one, or none).
bool showsDefault(const JC_QUAD& quad);
// Gives the quad's own texture back (its use count lowered) and shows the default texture.
void giveBack(JC_QUAD& quad);
// Takes the named texture for a quad that shows the default one (after a release).
void takeAgain(JC_QUAD& quad, const std::string& name);
// The alpha byte of the quad's four vertex colours, red, green and blue kept.
void setAlpha(JC_QUAD& quad, float alpha);
// The quad's width (right edge) becomes a fifth of the texture's; the pivot goes to its centre.
void cutToOneFrame(JC_QUAD& quad);

}  // namespace widget_textures
}  // namespace QEL
