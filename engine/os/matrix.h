#pragma once
// 4 x 4 float matrices in the engine's row-vector layout: a point is a row vector multiplied on
// the right (p' = p M), so a product A B applies A first; translation sits in the last row.
// Rotations are left-handed: a positive angle about z turns +x towards +y.

namespace os {

using Matrix4 = float[4][4];

void matrixIdentity(Matrix4& out);
// out := a b. out may be a or b.
void matrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
void matrixTranslation(Matrix4& out, float x, float y, float z);
void matrixScaling(Matrix4& out, float x, float y, float z);
void matrixRotationX(Matrix4& out, float angle);
void matrixRotationY(Matrix4& out, float angle);
void matrixRotationZ(Matrix4& out, float angle);
// Roll about z, then pitch about x, then yaw about y.
void matrixRotationYawPitchRoll(Matrix4& out, float yaw, float pitch, float roll);
// Left-handed perspective projection: vertical field of view (radians), aspect = width / height,
// near and far planes; depth runs from 0 at the near plane to 1 at the far one.
void matrixPerspectiveFovLH(Matrix4& out, float fovY, float aspect, float zNear, float zFar);
// The point (x, y, z, 1) times m: writes the first three components.
void transformPoint(const Matrix4& m, float& x, float& y, float& z);

}  // namespace os
