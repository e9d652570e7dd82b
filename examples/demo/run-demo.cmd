@echo off
rem The demo's Setup program on Windows (run-demo.sh is the one for Linux).
echo Demo application, installed in %CD%
