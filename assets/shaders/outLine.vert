// Outline pass: the model's back faces pushed outward so a rim shows around the front faces.
// u_outlineWidth is the rim thickness in clip space per unit of depth: the rim keeps about the
// same size on screen near and far.
attribute vec4 a_position;
attribute vec3 a_normal;

uniform mat4 u_MVPMatrix;
uniform float u_outlineWidth;

void main()
{
    vec4 clip = u_MVPMatrix * a_position;
    vec4 clipNormal = u_MVPMatrix * vec4(a_normal, 0.0);
    vec2 direction = clipNormal.xy;
    float len = length(direction);
    if (len > 0.0001) {
        direction /= len;
    }
    clip.xy += direction * u_outlineWidth * 0.2 * clip.w;
    gl_Position = clip;
}
