/*
 * Builds 4 x 4 matrices for the row-vector layout and applies them to points. Each builder
 * overwrites every element of its output, starting from the identity or from zeros, so the caller
 * need not clear it first. matrixMultiply works through a temporary, so its output may also be one
 * of its inputs, and the yaw-pitch-roll builder multiplies in place on that basis.
 */
#include "engine/os/matrix.h"

#include <cmath>

namespace os {

void matrixIdentity(Matrix4& out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] = r == c ? 1.0f : 0.0f;
        }
    }
}

void matrixMultiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    // Without this local, writing into out while out aliases a or b would change elements that
    // later sums still read.
    Matrix4 product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c] + a[r][3] * b[3][c];
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out[r][c] = product[r][c];
        }
    }
}

void matrixTranslation(Matrix4& out, float x, float y, float z) {
    matrixIdentity(out);
    out[3][0] = x;
    out[3][1] = y;
    out[3][2] = z;
}

void matrixScaling(Matrix4& out, float x, float y, float z) {
    matrixIdentity(out);
    out[0][0] = x;
    out[1][1] = y;
    out[2][2] = z;
}

void matrixRotationX(Matrix4& out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    matrixIdentity(out);
    out[1][1] = c;
    out[1][2] = s;
    out[2][1] = -s;
    out[2][2] = c;
}

void matrixRotationY(Matrix4& out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    matrixIdentity(out);
    out[0][0] = c;
    out[0][2] = -s;
    out[2][0] = s;
    out[2][2] = c;
}

void matrixRotationZ(Matrix4& out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    matrixIdentity(out);
    out[0][0] = c;
    out[0][1] = s;
    out[1][0] = -s;
    out[1][1] = c;
}

void matrixRotationYawPitchRoll(Matrix4& out, float yaw, float pitch, float roll) {
    Matrix4 z;
    Matrix4 x;
    Matrix4 y;
    matrixRotationZ(z, roll);
    matrixRotationX(x, pitch);
    matrixRotationY(y, yaw);
    // First out = Z X, then (Z X) Y, so a point is turned by roll, then pitch, then yaw.
    matrixMultiply(out, z, x);
    matrixMultiply(out, out, y);
}

void matrixPerspectiveFovLH(Matrix4& out, float fovY, float aspect, float zNear, float zFar) {
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    for (auto& row : out) {
        for (float& value : row) {
            value = 0.0f;
        }
    }
    out[0][0] = xScale;
    out[1][1] = yScale;
    // With near 1 and far 101 this is 1.01 and out[3][2] is -1.01. A point at z = 1 gives depth 0
    // / 1 = 0, and at z = 101 it gives 101 / 101 = 1.
    out[2][2] = zFar / (zFar - zNear);
    out[2][3] = 1.0f;
    out[3][2] = -zNear * zFar / (zFar - zNear);
}

void transformPoint(const Matrix4& m, float& x, float& y, float& z) {
    // The fourth column is skipped, so there is no divide by w. After a projection the caller must
    // divide by the original z.
    const float tx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    const float ty = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    const float tz = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    x = tx;
    y = ty;
    z = tz;
}

}  // namespace os
