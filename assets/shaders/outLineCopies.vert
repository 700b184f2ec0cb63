// Outline pass over a mesh of copies: outLine.vert for many placements of one model in one draw.
// Copy i is placed by u_copies[4i … 4i+2] (the rows of its node-to-world transform) and keeps
// the opacity u_copies[4i+3].a; drawn with the identity as the model transform, so u_MVPMatrix is
// the pass's view-projection. The array holds 56 copies, as the engine's model copies do.
attribute vec4 a_position;
attribute vec3 a_normal;
attribute float a_instance;

uniform mat4 u_MVPMatrix;
uniform float u_outlineWidth;
uniform vec4 u_copies[224];

varying float v_alpha;

void main()
{
    int base = int(a_instance + 0.5) * 4;
    vec4 r0 = u_copies[base];
    vec4 r1 = u_copies[base + 1];
    vec4 r2 = u_copies[base + 2];
    vec4 clip = u_MVPMatrix * vec4(dot(r0, a_position), dot(r1, a_position), dot(r2, a_position), 1.0);
    vec3 normal = vec3(dot(r0.xyz, a_normal), dot(r1.xyz, a_normal), dot(r2.xyz, a_normal));
    vec4 clipNormal = u_MVPMatrix * vec4(normal, 0.0);
    vec2 direction = clipNormal.xy;
    float len = length(direction);
    if (len > 0.0001) {
        direction /= len;
    }
    clip.xy += direction * u_outlineWidth * 0.2 * clip.w;
    gl_Position = clip;
    v_alpha = u_copies[base + 3].a;
}
