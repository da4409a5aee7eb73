"""Confetti for a new record: pieces fall from a line above the screen, tumbling and swaying.

The result panel places the emitter at (centre x, screen height + 10) and sets the colours itself;
sizes, speeds and positions here are points.
"""

from PIL import ImageDraw

from . import common as C
from .plist import plist_xml

TEXTURE = "pex_result_confetti.png"


def texture():
    s = 32
    img = C.new(s * 4, s * 4)
    d = ImageDraw.Draw(img)
    # A paper strip, white so the start colour tints it.
    d.rounded_rectangle([2 * 4, 9 * 4, 30 * 4, 23 * 4], radius=2 * 4, fill=(255, 255, 255, 255))
    return img.reduce(4)


def settings():
    return {
        "maxParticles": 140,
        "duration": 2.5,
        "emissionRate": 50.0,
        "emitterType": 0,
        "particleLifespan": 4.0,
        "particleLifespanVariance": 1.0,
        "angle": 270.0,
        "angleVariance": 20.0,
        "speed": 70.0,
        "speedVariance": 40.0,
        "gravityx": 0.0,
        "gravityy": -60.0,
        "radialAcceleration": 0.0,
        "radialAccelVariance": 0.0,
        "tangentialAcceleration": 0.0,
        "tangentialAccelVariance": 0.0,
        "sourcePositionx": 0.0,
        "sourcePositiony": 0.0,
        "sourcePositionVariancex": 170.0,
        "sourcePositionVariancey": 0.0,
        "startParticleSize": 12.0,
        "startParticleSizeVariance": 5.0,
        "finishParticleSize": 10.0,
        "finishParticleSizeVariance": 4.0,
        "startColorRed": 1.0,
        "startColorGreen": 1.0,
        "startColorBlue": 1.0,
        "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.0,
        "startColorVarianceGreen": 0.0,
        "startColorVarianceBlue": 0.0,
        "startColorVarianceAlpha": 0.0,
        "finishColorRed": 1.0,
        "finishColorGreen": 1.0,
        "finishColorBlue": 1.0,
        "finishColorAlpha": 0.8,
        "finishColorVarianceRed": 0.0,
        "finishColorVarianceGreen": 0.0,
        "finishColorVarianceBlue": 0.0,
        "finishColorVarianceAlpha": 0.0,
        "rotationStart": 0.0,
        "rotationStartVariance": 180.0,
        "rotationEnd": 360.0,
        "rotationEndVariance": 360.0,
        "blendFuncSource": 770,
        "blendFuncDestination": 771,
        "textureFileName": TEXTURE,
    }


def generate(out_dir, hd_dir):
    C.save_png(texture(), "%s/%s" % (hd_dir, TEXTURE))
    C.write_text("%s/pex_result_confetti.plist" % out_dir, plist_xml(settings()))
