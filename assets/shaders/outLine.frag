// Outline pass: a flat rim colour with the model's displayed opacity.
#ifdef GL_ES
precision mediump float;
#endif

uniform vec3 u_outlineColor;
uniform vec4 u_color;

void main()
{
    gl_FragColor = vec4(u_outlineColor, u_color.a);
}
