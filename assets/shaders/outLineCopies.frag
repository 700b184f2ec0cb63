// Outline pass over a mesh of copies: a flat rim colour with each copy's opacity.
#ifdef GL_ES
precision mediump float;
#endif

uniform vec3 u_outlineColor;

varying float v_alpha;

void main()
{
    gl_FragColor = vec4(u_outlineColor, v_alpha);
}
