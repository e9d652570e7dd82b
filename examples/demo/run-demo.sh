#!/bin/sh
echo "Demo application, installed in $(pwd)"
