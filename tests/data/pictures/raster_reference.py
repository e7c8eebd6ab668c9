#!/usr/bin/python3
"""Reference pictures for the raster tests, made with Pillow.

Usage: raster_reference.py INPUT.png OUTPUT_FOLDER

Writes, from the opaque RGB input:
  fliph.png  flipv.png  cw.png  ccw.png  half.png     mirrors and turns
  crop_X_Y_W_H.png                                   a window of the input from a corner inside
                                                     it; parts reaching past the input are white
  hue120.png                                         every hue turned by 120 degrees, through
                                                     the floating-point HSV model of colorsys
"""
import colorsys
import os
import sys

from PIL import Image

CROPS = [(4, 2, 6, 5), (0, 0, 7, 5), (3, 3, 2, 1), (6, 4, 3, 3)]


def crop_on_white(image, x, y, w, h):
    """The window (x, y, w, h) of the picture, white where it reaches past the picture."""
    out = Image.new("RGB", (w, h), (255, 255, 255))
    inside = image.crop((x, y, min(x + w, image.width), min(y + h, image.height)))
    out.paste(inside, (0, 0))
    return out


def hue_turn(image, degrees):
    out = Image.new("RGB", image.size)
    for y in range(image.height):
        for x in range(image.width):
            r, g, b = (c / 255.0 for c in image.getpixel((x, y)))
            h, s, v = colorsys.rgb_to_hsv(r, g, b)
            h = (h + degrees / 360.0) % 1.0
            r, g, b = colorsys.hsv_to_rgb(h, s, v)
            out.putpixel((x, y), tuple(int(round(c * 255)) for c in (r, g, b)))
    return out


def main():
    source = Image.open(sys.argv[1]).convert("RGB")
    folder = sys.argv[2]
    save = lambda image, name: image.save(os.path.join(folder, name))
    save(source.transpose(Image.Transpose.FLIP_LEFT_RIGHT), "fliph.png")
    save(source.transpose(Image.Transpose.FLIP_TOP_BOTTOM), "flipv.png")
    save(source.transpose(Image.Transpose.ROTATE_270), "cw.png")
    save(source.transpose(Image.Transpose.ROTATE_90), "ccw.png")
    save(source.transpose(Image.Transpose.ROTATE_180), "half.png")
    for x, y, w, h in CROPS:
        save(crop_on_white(source, x, y, w, h), "crop_%d_%d_%d_%d.png" % (x, y, w, h))
    save(hue_turn(source, 120), "hue120.png")


if __name__ == "__main__":
    main()
