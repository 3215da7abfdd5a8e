#pragma once
// How the quad-drawn widgets (check boxes, switches, the text box) take their textures from the
// repository when their owner loads resources and give them back when it releases them.
#include <cstdint>
#include <string>

namespace QEL {

struct JS_TEXTURE;
class JC_QUAD;

namespace widget_textures {

// The renderer's default texture, or null without a renderer.
JS_TEXTURE* defaultTexture();
// The named texture with one more use (acquireWidgetTexture); the default texture (nothing held)
// when the name finds nothing or the picture does not load.
JS_TEXTURE* take(const std::string& name);
// True when the quad shows no texture of its own (the default one, or none).
bool showsDefault(const JC_QUAD& quad);
// Gives the quad's own texture back (its use count lowered) and shows the default texture.
void giveBack(JC_QUAD& quad);
// Takes the named texture for a quad that shows the default one (after a release).
void takeAgain(JC_QUAD& quad, const std::string& name);
// The alpha byte of the quad's four vertex colours: 255 at 1 or more, 0 at 0 or less, else
// alpha x 255 + 0.5 truncated.
void setAlpha(JC_QUAD& quad, float alpha);
// The quad's width (right edge) becomes a fifth of the texture's; the pivot goes to its centre.
void cutToOneFrame(JC_QUAD& quad);

}  // namespace widget_textures
}  // namespace QEL
