@echo off
echo ticked> "%~dp0ticked.txt"
