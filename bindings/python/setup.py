"""Builds the native module with the project's own CMake build (option
DEDOVEZIR_BUILD_PYTHON), so that pip and the tests build it the same way. Offline:

    pip install ./bindings/python --no-build-isolation

needs cmake, a C++20 compiler, the Python headers and pybind11 (Debian: cmake, g++,
python3-dev, python3-pybind11, pybind11-dev, python3-setuptools). Ninja is used when it is
installed. DEDOVEZIR_SOURCE_DIR names the repository when this directory was copied away
from it; the source archive that scripts/package makes carries the sources itself (cpp/)."""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent


def source_dir():
    # The source archive carries the library's sources in cpp/; in the repository they are
    # two levels up.
    bundled = HERE / "cpp"
    default = bundled if (bundled / "CMakeLists.txt").is_file() else HERE.parent.parent
    root = pathlib.Path(os.environ.get("DEDOVEZIR_SOURCE_DIR", default))
    if not (root / "bindings" / "python" / "CMakeLists.txt").is_file():
        sys.exit(f"setup.py: {root} is not the dedovezir repository; set DEDOVEZIR_SOURCE_DIR")
    return root


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(
            ["cmake", "-S", str(source_dir()), "-B", str(build), *generator,
             "-DCMAKE_BUILD_TYPE=Release", "-DDEDOVEZIR_BUILD_PYTHON=ON",
             "-DDEDOVEZIR_BUILD_TESTS=OFF", "-DDEDOVEZIR_BUILD_BENCH=OFF",
             "-DDEDOVEZIR_BUILD_TOOLS=OFF", f"-DPYTHON_EXECUTABLE={sys.executable}",
             f"-Dpybind11_DIR={pybind11.get_cmake_dir()}"],
            check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 8)))
        subprocess.run(["cmake", "--build", str(build), "--target", "dedovezir_python",
                        "-j", jobs], check=True)
        built = next((build / "python" / "dedovezir").glob("_native*"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[Extension("dedovezir._native", sources=[])],
      cmdclass={"build_ext": CMakeBuild})
