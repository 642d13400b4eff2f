"""pillow_logo.py IN OUT: the usual script for a 1-bit logo: auto-contrast, grey,
Floyd-Steinberg to 1 bit, saved as a bitmap."""
import sys

from PIL import Image, ImageOps

FLOYD_STEINBERG = getattr(getattr(Image, "Dither", Image), "FLOYDSTEINBERG")


def main(source, destination):
    image = Image.open(source)
    image = ImageOps.autocontrast(image).convert("L")
    image.convert("1", dither=FLOYD_STEINBERG).save(destination, "BMP")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pillow_logo.py IN OUT")
    main(sys.argv[1], sys.argv[2])
